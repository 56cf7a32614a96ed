/*
 * Codes a recording's input events (button readings and rests with how they ended) with an
 * adaptive binary range coder. InputModel keeps the probabilities and the state of the last
 * reading and rest. Its template code() drives both InputEncoder, which is given each bit and
 * writes bytes, and InputDecoder, which returns each bit from the bytes, so both sides learn
 * identically only if they see the same events in the same order. encodeInput puts every event,
 * then finish writes a 16-bit end mark and flushes. decodeInput reads exactly the stated numbers
 * of readings and rests, then checks the mark and that every byte was used.
 */
#include "recording/input_code.h"

#include "recording/recording.h"

namespace {

// Probabilities of a 0 in 12 bits; each bit coded moves its probability a
// sixteenth of the way towards what it saw.
constexpr int probabilityBits = 12;
// 4096 stands for certainty, so every table starts at 2048, even odds.
constexpr uint16_t probabilityOne = 1u << probabilityBits;
constexpr uint16_t probabilityHalf = probabilityOne / 2;
constexpr int adaptShift = 4;
constexpr uint32_t rangeTop = 1u << 24;

// From 2048, a 0 adds (4096-2048)>>4 = 128, giving 2176, and a 1 takes away 2048>>4 = 128, giving
// 1920. Because the step rounds down, the value stays within 15..4081, so neither side of a split
// is ever empty.
void learn(uint16_t& probability, int bit)
{
    if (bit == 0) {
        probability = static_cast<uint16_t>(probability + ((probabilityOne - probability) >> adaptShift));
    } else {
        probability = static_cast<uint16_t>(probability - (probability >> adaptShift));
    }
}

// The lowest bit set, as a button, or -1 when more or fewer than one is set.
int singleButton(ButtonSet set)
{
    // set & (set - 1) clears the lowest bit, so a nonzero result means two or more bits were set;
    // for 0b1000 the loop gives 3.
    if (set == 0 || (set & (set - 1)) != 0) return -1;
    int i = 0;
    while ((set & 1u) == 0) {
        set >>= 1;
        ++i;
    }
    return i;
}

} // namespace

uint32_t foretoldEnd(uint32_t start, std::optional<uint32_t> due)
{
    // The signed difference survives clock wraparound. With start 100 and due 90, the result is
    // 100.
    if (!due || static_cast<int32_t>(*due - start) <= 0) return start;
    return *due;
}

InputModel::InputModel()
{
    kind_.fill(probabilityHalf);
    changed_.fill(probabilityHalf);
    sameToggle_.fill(probabilityHalf);
    toggleTree_.fill(probabilityHalf);
    wholeSet_.fill(probabilityHalf);
    notForetold_.fill(probabilityHalf);
    elsewhere_ = probabilityHalf;
    offsetLength_.fill(probabilityHalf);
    offsetBits_.fill(probabilityHalf);
}

template <class Bits> bool InputModel::code(Bits& bits, InputEvent& event)
{
    // The context is whether the previous event was a rest. The encoder passes the true kind; the
    // decoder takes the kind from the returned bit.
    const int isRest = bits.bit(kind_[lastKind_ == InputKind::Rest ? 1 : 0], event.kind == InputKind::Rest ? 1 : 0);
    event.kind = isRest != 0 ? InputKind::Rest : InputKind::Reading;
    lastKind_ = event.kind;
    return isRest != 0 ? codeRest(bits, event) : codeReading(bits, event);
}

template <class Bits> bool InputModel::codeReading(Bits& bits, InputEvent& event)
{
    // After a rest that input woke, the reading nearly always differs.
    const int context = (held_ != 0 ? 3 : 0) + static_cast<int>(lastEnd_);
    const bool changed = bits.bit(changed_[static_cast<size_t>(context)], event.held != held_ ? 1 : 0) != 0;
    lastChanged_ = changed;
    if (!changed) {
        event.held = held_;
        return true;
    }
    // Which button toggled: most often the one that toggled last (a press,
    // then its release), else one of the 19, else a whole new set.
    const int single = singleButton(event.held ^ held_);
    uint32_t symbol = single >= 0 ? static_cast<uint32_t>(single) : wholeSetSymbol;
    bool same = false;
    // Asked only when the last change toggled exactly one button.
    if (lastToggle_ != noToggle && lastToggle_ != wholeSetSymbol) {
        same = bits.bit(sameToggle_[held_ != 0 ? 1 : 0], symbol == lastToggle_ ? 1 : 0) != 0;
    }
    if (same) {
        symbol = lastToggle_;
    } else {
        // A five-level binary tree with one probability per node: node starts at 1 and ends in
        // 32..63, so the symbol is 0..31.
        uint32_t node = 1;
        for (int i = 4; i >= 0; --i) {
            const int b = bits.bit(toggleTree_[node], static_cast<int>((symbol >> i) & 1u));
            node = (node << 1) | static_cast<uint32_t>(b);
        }
        symbol = node - 32;
        // Only damaged data can yield a symbol past wholeSetSymbol.
        if (symbol > wholeSetSymbol) return false;
    }
    ButtonSet next = held_;
    if (symbol == wholeSetSymbol) {
        next = 0;
        for (int i = 0; i < buttonCount; ++i) {
            // One probability per button; the decoder rebuilds the set bit by bit.
            const int b = bits.bit(wholeSet_[static_cast<size_t>(i)], static_cast<int>((event.held >> i) & 1u));
            next |= static_cast<ButtonSet>(b) << i;
        }
        // A change that changes nothing is no change.
        if (next == held_) return false;
    } else {
        next ^= buttonBit(static_cast<int>(symbol));
    }
    event.held = next;
    held_ = next;
    lastToggle_ = static_cast<uint8_t>(symbol);
    return true;
}

template <class Bits> bool InputModel::codeRest(Bits& bits, InputEvent& event)
{
    // The context is 0..3: something held adds 2, a change at the last reading adds 1.
    const int context = (held_ != 0 ? 2 : 0) + (lastChanged_ ? 1 : 0);
    RestEnd end = RestEnd::Foretold;
    // The first bit says whether the rest ended as foretold; if not, a second bit says Elsewhere
    // or Stayed. Only Elsewhere carries an offset.
    if (bits.bit(notForetold_[static_cast<size_t>(context)], event.end != RestEnd::Foretold ? 1 : 0) != 0) {
        end = bits.bit(elsewhere_, event.end == RestEnd::Elsewhere ? 1 : 0) != 0 ? RestEnd::Elsewhere : RestEnd::Stayed;
    }
    event.end = end;
    lastEnd_ = end;
    if (end != RestEnd::Elsewhere) {
        event.offset = 0;
        return true;
    }
    // The offset, zigzagged (never 0): its length in unary, then its bits
    // below the leading one.
    const uint32_t value = zigzag(event.offset);
    int length = 0;
    for (uint32_t v = value; v != 0; v >>= 1) ++length;
    int coded = 1;
    // Value 5 (binary 101) has length 3, coded as 1, 1, 0, leaving coded at 3. The cap at 32 stops
    // the decoder on bad data.
    while (bits.bit(offsetLength_[static_cast<size_t>(coded)], coded < length ? 1 : 0) != 0) {
        if (++coded == 32) return false;
    }
    uint32_t read = 1;
    // For 5, read starts at the implied leading 1 and takes bits 0 then 1, giving 101.
    for (int i = coded - 2; i >= 0; --i) {
        read = (read << 1) | static_cast<uint32_t>(
                                 bits.bit(offsetBits_[static_cast<size_t>(i)], static_cast<int>((value >> i) & 1u)));
    }
    event.offset = unzigzag(read);
    return event.offset != 0 && event.offset <= static_cast<int32_t>(maxPlayedMs) &&
           event.offset >= -static_cast<int32_t>(maxPlayedMs);
}

int InputEncoder::bit(uint16_t& probability, int bit)
{
    // The 0 side takes the lower share of range_, in proportion to the probability.
    const uint32_t bound = (range_ >> probabilityBits) * probability;
    if (bit == 0) {
        range_ = bound;
    } else {
        low_ += bound;
        range_ -= bound;
    }
    learn(probability, bit);
    // Keeps range_ at 2^24 or more; each shift moves the top byte of low_ out.
    while (range_ < rangeTop) {
        range_ <<= 8;
        shiftLow();
    }
    return bit;
}

void InputEncoder::emit(uint8_t byte)
{
    // The very first byte out is always 0: it is left out, and the reader
    // starts as if it had read it.
    if (first_) {
        first_ = false;
        return;
    }
    // Past capacity, bytes are dropped and finish reports failure.
    if (size_ == capacity_) {
        overflowed_ = true;
        return;
    }
    out_[size_++] = byte;
}

void InputEncoder::shiftLow()
{
    // A byte cannot be written while a later carry could still reach it. The held cache_ byte and
    // the run of pending 0xff bytes are released once low's top byte is below 0xff or a carry
    // appeared above bit 31; with a carry, cache_ goes up by one and the 0xff bytes become 0x00.
    if (static_cast<uint32_t>(low_) < 0xff000000u || (low_ >> 32) != 0) {
        const auto carry = static_cast<uint8_t>(low_ >> 32);
        uint8_t byte = cache_;
        do {
            emit(static_cast<uint8_t>(byte + carry));
            byte = 0xff;
        } while (--pending_ != 0);
        cache_ = static_cast<uint8_t>(low_ >> 24);
    }
    ++pending_;
    low_ = (low_ & 0x00ffffffu) << 8;
}

void InputEncoder::put(const InputEvent& event)
{
    // code() writes the coded values back into the event, so it works on a copy.
    InputEvent copy = event;
    model_.code(*this, copy);
}

bool InputEncoder::finish(size_t& size)
{
    // Uses a fresh even probability each time, so the model's tables are left unchanged.
    for (int i = 15; i >= 0; --i) {
        uint16_t half = probabilityHalf;
        bit(half, (inputEndMark >> i) & 1);
    }
    // Five shifts push out cache_ and all four bytes of low_.
    for (int i = 0; i < 5; ++i) shiftLow();
    size = size_;
    return !overflowed_;
}

InputDecoder::InputDecoder(const std::vector<uint8_t>& data) : data_(data)
{
    // Primes the code with four bytes, matching the encoder's omitted first byte.
    for (int i = 0; i < 4; ++i) code_ = (code_ << 8) | byte();
}

uint8_t InputDecoder::byte()
{
    if (at_ < data_.size()) return data_[at_++];
    overrun_ = true;
    return 0;
}

int InputDecoder::bit(uint16_t& probability, int /*unused*/)
{
    const uint32_t bound = (range_ >> probabilityBits) * probability;
    int bit = 0;
    if (code_ < bound) {
        range_ = bound;
    } else {
        code_ -= bound;
        range_ -= bound;
        bit = 1;
    }
    learn(probability, bit);
    while (range_ < rangeTop) {
        range_ <<= 8;
        code_ = (code_ << 8) | byte();
    }
    return bit;
}

bool InputDecoder::finishedCleanly()
{
    uint32_t mark = 0;
    for (int i = 0; i < 16; ++i) {
        uint16_t half = probabilityHalf;
        mark = (mark << 1) | static_cast<uint32_t>(bit(half, 0));
    }
    // Passes only if the mark matches, every byte was consumed and nothing was read past the end.
    return mark == inputEndMark && at_ == data_.size() && !overrun_;
}

bool InputDecoder::next(InputEvent& event)
{
    if (overrun_) return false;
    event = InputEvent{};
    return model_.code(*this, event) && !overrun_;
}

bool decodeInput(const std::vector<uint8_t>& data, uint32_t reads, uint32_t rests, std::vector<InputEvent>& events)
{
    events.clear();
    InputDecoder decoder(data);
    uint32_t readsSeen = 0;
    uint32_t restsSeen = 0;
    while (readsSeen < reads || restsSeen < rests) {
        InputEvent event;
        if (!decoder.next(event)) return false;
        events.push_back(event);
        (event.kind == InputKind::Reading ? readsSeen : restsSeen) += 1;
        // More events of either kind than stated fails the stream.
        if (readsSeen > reads || restsSeen > rests) return false;
    }
    return decoder.finishedCleanly();
}

std::vector<uint8_t> encodeInput(const std::vector<InputEvent>& events)
{
    // A fixed buffer of maxStreamBytes; if the events do not fit, the result is empty.
    std::vector<uint8_t> bytes(maxStreamBytes);
    InputEncoder encoder(bytes.data(), bytes.size());
    for (const InputEvent& event : events) encoder.put(event);
    size_t size = 0;
    if (!encoder.finish(size)) return {};
    bytes.resize(size);
    return bytes;
}
