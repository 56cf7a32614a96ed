/*
 * Plays a parsed recording back through the real game and judges whether the game reproduces what
 * was recorded. RecordingPlayer is installed as playbackSource for one game: it hands the game
 * each recorded reading when the buttons are read, moves a clock of its own by each recorded rest
 * when a frame is shown, and in Watch mode sleeps so the frames keep the recording's pace.
 * playRecording restores the starting state the recording names, lets the recorder record the game
 * again, and compares the new recording's score, checksum and time played with the old.
 * verifyRecordingFile and watchRecording read a file or link, open the offscreen presentation and
 * turn the verdict into an exit status.
 */
#include "recording/playback.h"

#include "app/buttons.h"
#include "app/modes.h"
#include "app/startup.h"
#include "audio/sound.h"
#include "gfx/background.h"
#include "gfx/offscreen.h"
#include "gfx/render.h"
#include "platform/platform.h"
#include "recording/input_code.h"
#include "recording/recorder.h"
#include "rules/game.h"
#include "rules/random.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Why a playing-again stopped before its game ended.
enum class Fault : uint8_t {
    None,
    Cut,        // the game asked for more than the recording holds
    OutOfStep,  // the game read the buttons where the recording has a frame, or the other way
    OutOfOrder, // a frame's tick came before the frame it follows
};

// Set by Start in a reading or by the quit handler while watching, and cleared by each
// playRecording; once set, every reading returns Start and no real waiting is done.
bool viewerLeft = false;

// Installed as the quit handler while watching, so closing the window ends watching the same way
// Start does.
void leaveWatching() { viewerLeft = true; }

// Each nextButtons call must meet a Reading and each frameShown a Rest; any mismatch or shortage
// stops the game with a Fault that is kept for the verdict.
class RecordingPlayer final : public PlaybackSource {
  public:
    // The clock starts at the recorded start tick, and realStart_ notes the wall clock so Watch
    // mode can pace frames against it.
    RecordingPlayer(const Recording& recording, PlaybackMode mode)
        : recording_(recording), input_(recording.input), mode_(mode), now_(recording.startTick),
          realStart_(SDL_GetTicks())
    {
    }

    // The game's clock during playback: it moves only through frameShown and delayed, never with
    // real time.
    uint32_t clock() override { return now_; }

    ButtonSet nextButtons(ButtonSet real) override
    {
        // Start (or Escape) leaves watching; nothing else the viewer holds counts.
        if ((real & buttonBit(ButtonStart)) != 0) viewerLeft = true;
        // After a fault or the viewer leaving, Start is returned for every further reading without
        // touching the stream.
        if (fault_ != Fault::None || viewerLeft) return buttonBit(ButtonStart);
        InputEvent event;
        // A reading count already at the header's, and a stream that yields no event, both mean
        // the recording is cut short.
        if (reads_ == recording_.reads || !input_.next(event)) return stop(Fault::Cut);
        if (event.kind != InputKind::Reading) return stop(Fault::OutOfStep);
        ++reads_;
        return event.held;
    }

    void frameShown(std::optional<uint32_t> due) override
    {
        const uint32_t start = now_;
        // The clock moves to the foretold end before the fault check, so after a fault it still
        // advances frame by frame.
        now_ = foretoldEnd(start, due);
        if (fault_ != Fault::None) return;
        InputEvent event;
        if (rests_ == recording_.rests || !input_.next(event)) {
            stop(Fault::Cut);
            return;
        }
        if (event.kind != InputKind::Rest) {
            stop(Fault::OutOfStep);
            return;
        }
        ++rests_;
        // The offset is relative to the foretold end, as the recorder measured it: with start 1000
        // and due 1016, an offset of -10 gives 1006, while Stayed puts the clock back to 1000.
        if (event.end == RestEnd::Stayed) now_ = start;
        if (event.end == RestEnd::Elsewhere) now_ += static_cast<uint32_t>(event.offset);
        // A rest that ends before it began, such as offset -20 from 1016 with start 1000 giving
        // 996, is a clock running backwards.
        if (ticksBetween(start, now_) < 0) stop(Fault::OutOfOrder);
    }

    void delayed(uint32_t ms) override
    {
        // The virtual clock takes the whole delay at once; only in Watch mode is it also waited
        // for in real time, the loop asking again after each sleep and stopping once no wait is
        // left or the viewer has gone.
        now_ += ms;
        for (uint32_t left = realWaitMs(); left > 0; left = realWaitMs()) SDL_Delay(left);
    }

    uint32_t realWaitMs() override
    {
        if (mode_ != PlaybackMode::Watch || viewerLeft) return 0;
        // Real time owed is virtual time elapsed since the start minus real time elapsed since the
        // player was made: 500 ms into the recording after 480 real ms leaves 20 ms to wait; when
        // playback has fallen behind, the result is negative and nothing is waited.
        const int32_t left = ticksBetween(SDL_GetTicks(), realStart_ + (now_ - recording_.startTick));
        return left > 0 ? static_cast<uint32_t>(left) : 0;
    }

    bool inWindow() const override { return mode_ == PlaybackMode::Watch; }

    void markFrame() override { drawText(screenSurface, "WATCHING", 128, 56); }

    Fault fault() const { return fault_; }
    // Whether the game used up the whole recording.
    bool allUsed() const { return reads_ == recording_.reads && rests_ == recording_.rests; }

  private:
    const Recording& recording_;
    InputDecoder input_;
    PlaybackMode mode_;
    uint32_t now_;
    uint32_t realStart_;
    uint32_t reads_ = 0;
    uint32_t rests_ = 0;
    Fault fault_ = Fault::None;

    // Only the first fault is kept, so the reason reported is what went wrong first; Start is
    // returned so callers can hand it straight to the game as the reading.
    ButtonSet stop(Fault why)
    {
        if (fault_ == Fault::None) fault_ = why;
        return buttonBit(ButtonStart);
    }
};

// Minutes and seconds, minutes unbounded: 612345 ms is 612 s, shown as 10:12.
std::string atTime(uint32_t ms)
{
    const uint32_t seconds = ms / 1000;
    char text[32];
    std::snprintf(text, sizeof text, "%u:%02u", seconds / 60, seconds % 60);
    return text;
}

// Two times that differ, to the millisecond where the seconds are the same.
std::string twoTimes(uint32_t recorded, uint32_t played)
{
    std::string a = atTime(recorded);
    std::string b = atTime(played);
    // Equal to the second, so milliseconds are added: 612345 and 612400 read as 10:12.345 and
    // 10:12.400.
    if (a == b) {
        char ms[8];
        std::snprintf(ms, sizeof ms, ".%03u", recorded % 1000);
        a += ms;
        std::snprintf(ms, sizeof ms, ".%03u", played % 1000);
        b += ms;
    }
    return "recorded " + a + ", played " + b;
}

// At most what a recording can be, plus one byte to tell a longer file.
bool readBounded(const char* path, std::string& text, std::string& error)
{
    FILE* file = std::fopen(path, "rb");
    if (file == nullptr) {
        error = std::strerror(errno);
        return false;
    }
    // One byte past the largest recording is read, so a longer file reaches parseRecording longer
    // than maxRecordingText and is refused there rather than cut silently to size.
    text.resize(maxRecordingText + 1);
    const size_t got = std::fread(text.data(), 1, text.size(), file);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {
        error = "cannot read it";
        return false;
    }
    text.resize(got);
    return true;
}

// "bigtop" and a format number, then a dot: a recording's own text, not a
// file's name.
bool isBareRecordingText(const char* text)
{
    // For example bigtop12. passes, while bigtop. and bigtopx fail; only this prefix is looked at.
    if (std::strncmp(text, "bigtop", 6) != 0) return false;
    const char* at = text + 6;
    if (*at < '0' || *at > '9') return false;
    while (*at >= '0' && *at <= '9') ++at;
    return *at == '.';
}

} // namespace

// [D50] A kept game played again: its input through the game, its results
// against what it recorded.
PlaybackVerdict playRecording(const Recording& recording, PlaybackMode mode)
{
    PlaybackVerdict verdict;
    RecordingPlayer player(recording, mode);
    // Cleared after the player is made and before the game starts, so a leave from an earlier
    // playback does not carry over.
    viewerLeft = false;

    // Everything the game's start depends on, as it stood when it was played.
    seedRandom(recording.startTick);
    gameState.phase = recording.phase;
    // The style is toggled, not set, so it is flipped only when it differs.
    if (displayStyle != recording.style) toggleDisplayStyle(segmentTable);
    volumeLevel = recording.volume;
    setSoundVolume(recording.volume);
    lastGameButton = recording.buttonMemory;
    bonusFlashFrame = showBonusFlashFrame;

    // Until it is cleared, the game takes its readings and clock from the player, while the
    // recorder makes a fresh recording to compare with the one played.
    playbackSource = &player;
    startGameRecording(recording.variant);
    playGame(recording.variant);
    Recording played;
    const bool finished = finishGameRecording(played);
    playbackSource = nullptr;

    verdict.score = gameState.score;
    verdict.leftByViewer = viewerLeft;
    // A viewer who left gets the score so far and no reason, even if the game had also faulted.
    if (viewerLeft) return verdict;
    const uint32_t at = played.playedMs;
    // Checks run from the stream down: a fault first, then input left over, then score, checksum
    // and time, so the reason names the first thing that fails; the time quoted is the played
    // game's.
    if (player.fault() == Fault::OutOfOrder) {
        verdict.reason = "ticks out of order: a frame at " + atTime(at) + " comes before the one it follows";
    } else if (player.fault() == Fault::OutOfStep) {
        verdict.reason = "the input is out of step with the game at " + atTime(at);
    } else if (player.fault() == Fault::Cut) {
        verdict.reason = "the input is cut: the game goes on at " + atTime(at) + " where the recording ends";
    } else if (!player.allUsed()) {
        verdict.reason = "the input goes on after the game ends at " + atTime(at);
    } else if (!finished || played.score != recording.score) {
        verdict.reason = "the score does not add up: recorded " + withThousands(recording.score) + ", played " +
                         withThousands(played.score);
    } else if (played.checksum != recording.checksum) {
        verdict.reason = "the frame checksum does not match: the frames or readings differ from those recorded";
    } else if (played.playedMs != recording.playedMs) {
        verdict.reason = "the time played does not add up: " + twoTimes(recording.playedMs, played.playedMs);
    } else {
        verdict.genuine = true;
    }
    return verdict;
}

std::string verdictLine(const Recording& recording, const PlaybackVerdict& verdict)
{
    if (verdict.genuine) {
        // The verified line quotes the recording's own score and time, which by now equal the
        // played ones.
        return "verified: " + recordingSummary(recording.score, recording.variant, recording.playedMs);
    }
    return "not verified: " + verdict.reason;
}

int verifyRecordingFile(const char* path)
{
    std::string text;
    std::string error;
    // A file that cannot be read is reported on stderr; one that reads but does not parse is a
    // verdict on stdout; both exit with 1.
    if (!readBounded(path, text, error)) {
        std::fprintf(stderr, "bigtop: cannot read %s: %s\n", path, error.c_str());
        return 1;
    }
    Recording recording;
    if (!parseRecording(text, recording, error)) {
        std::printf("not verified: %s\n", error.c_str());
        return 1;
    }
    // No window and no sound: the dummy drivers draw in memory.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    // closeOffscreenPresentation is called after a failed open as well as after playing.
    if (!openOffscreenPresentation()) {
        std::fprintf(stderr, "bigtop: cannot set up drawing: %s\n", SDL_GetError());
        closeOffscreenPresentation();
        return 1;
    }
    const PlaybackVerdict verdict = playRecording(recording, PlaybackMode::Check);
    closeOffscreenPresentation();
    std::printf("%s\n", verdictLine(recording, verdict).c_str());
    // Exit status 0 only for a genuine recording.
    return verdict.genuine ? 0 : 1;
}

int watchRecording(const char* fileOrLink)
{
    std::string text;
    std::string error;
    // A file of that name is read even if its name looks like a recording.
    const bool isText = (std::strstr(fileOrLink, "#watch=") != nullptr || isBareRecordingText(fileOrLink)) &&
                        access(fileOrLink, F_OK) != 0;
    // The argument is parsed as it stands; parseRecording finds the link mark itself.
    if (isText) {
        text = fileOrLink;
    } else if (!readBounded(fileOrLink, text, error)) {
        std::fprintf(stderr, "bigtop: cannot read %s: %s\n", fileOrLink, error.c_str());
        return 1;
    }
    Recording recording;
    if (!parseRecording(text, recording, error)) {
        std::fprintf(stderr, "bigtop: cannot watch it: %s\n", error.c_str());
        return 1;
    }
    if (!openOffscreenPresentation()) {
        std::fprintf(stderr, "bigtop: cannot open the window: %s\n", SDL_GetError());
        closeOffscreenPresentation();
        return 1;
    }
    hideCursor();
    // Watching goes on without sound when it cannot be opened.
    const bool sound = openSound();
    if (sound) loadSounds();
    setQuitHandler(leaveWatching);
    const PlaybackVerdict verdict = playRecording(recording, PlaybackMode::Watch);
    setQuitHandler(nullptr);
    if (sound) closeSound();
    closeOffscreenPresentation();
    // Leaving early prints nothing and exits with 0.
    if (verdict.leftByViewer) return 0;
    std::printf("%s\n", verdictLine(recording, verdict).c_str());
    return verdict.genuine ? 0 : 1;
}
