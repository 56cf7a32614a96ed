// Fuzzes the desktop's controls file reader: any bytes as the file's text.
// Whatever the file says, the game stays playable (Start, A and B each keep
// a key), every message is one line naming the file, and a file of garbage
// says no more than twenty of them and a count.
#include "platform/controls.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

bool hasKey(const Controls& controls, ButtonId button)
{
    for (const ButtonSet keys : controls.ofKey) {
        if (keys & buttonBit(button)) return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string name = "controls.conf";
    std::vector<std::string> messages;
    const Controls controls = readControls(std::string_view(reinterpret_cast<const char*>(data), size), name, messages);
    for (const ButtonId needed : {ButtonStart, ButtonA, ButtonB}) {
        if (!hasKey(controls, needed)) std::abort();
    }
    if (messages.size() > 21) std::abort();
    for (const std::string& message : messages) {
        if (message.find('\n') != std::string::npos || message.rfind("bigtop: " + name + ":", 0) != 0) std::abort();
    }
    // Every key and pad button presses one game button at most.
    for (const ButtonSet keys : controls.ofKey) {
        if ((keys & (keys - 1)) != 0) std::abort();
    }
    return 0;
}
