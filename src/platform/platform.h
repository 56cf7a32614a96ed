// The only door to the machine. Game code reaches the clock, the buttons, the
// screen, the event queue and the launcher through these functions; one
// implementation runs over SDL (handheld or desktop flavour), another one
// replays a script for the tests.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <optional>

// Bit i set = button i of joystick 0 is held, in the handheld's numbering.
using ButtonSet = uint32_t;
constexpr int buttonCount = 19;

enum ButtonId : uint8_t {
    ButtonUp = 0,
    ButtonUpLeft = 1,
    ButtonLeft = 2,
    ButtonDownLeft = 3,
    ButtonDown = 4,
    ButtonDownRight = 5,
    ButtonRight = 6,
    ButtonUpRight = 7,
    ButtonStart = 8,
    ButtonSelect = 9,
    ButtonL = 10,
    ButtonR = 11,
    ButtonA = 12,
    ButtonB = 13,
    ButtonY = 14,
    ButtonX = 15,
    ButtonVolUp = 16,
    ButtonVolDown = 17,
    ButtonStickPress = 18,
};

constexpr ButtonSet buttonBit(int id) { return ButtonSet{1} << id; }

// The 320x240 8-bit surface every frame is composed on.
constexpr int screenWidth = 320;
constexpr int screenHeight = 240;
extern SDL_Surface* screenSurface;

// Starts the media library (timer, video, joystick). Its result is not used:
// a failure shows up as a missing screen.
void startMedia();
// Opens the 320x240 8-bit screen with the library's default palette and
// stores it in screenSurface; null when there is none.
SDL_Surface* openScreen();
void hideCursor();
// Releases the media library (and with it the screen).
void stopMedia();

uint32_t ticks();
void delay(uint32_t ms);
// [D49] On from a player's game's start to its end: the clock moves only when
// a frame's rest, a delay or a busy-wait turn ends; a rest that wakes late
// for the tick the game named reads that very tick, and one input woke early
// reads the tick of the frame before (held_clock.h). A game is then its
// buttons and which rests input woke, and can be kept as that. The test
// platform's clock already moves only there, and holds when told to.
void holdGameClock(bool on);
// One turn of a busy wait on the tick counter or the buttons. The handheld
// spins; the desktop gives the CPU away for a moment.
void idle();

void openJoystick();
void closeJoystick();
// One fresh reading of all 19 buttons.
ButtonSet readButtons();

// Lowest index of a held button, or 255 when none is held. Used by the
// start of the mode controller and by the initials entry.
constexpr uint8_t noButton = 255;
inline uint8_t firstPressedButton()
{
    const ButtonSet held = readButtons();
    for (uint8_t i = 0; i < buttonCount; ++i) {
        if (held & buttonBit(i)) return i;
    }
    return noButton;
}

// Shows screenSurface.
void presentFrame();

// The game's word that nothing it shows changes before `tick` unless input
// arrives. The calls before one presentFrame keep the earliest tick; the
// desktop then rests until that tick or the next input instead of a
// millisecond. The handheld runs flat out and the test platform ignores it.
void frameDueBy(uint32_t tick);

// What the failure waits look for in the event queue.
enum class PlatformEvent : uint8_t {
    None,     // queue empty
    Press,    // a key or joystick button went down
    LeaveKey, // Escape or Clear: leave at once
    Close,    // the window system asked us to end
    Other,    // anything else; ignored
};
PlatformEvent nextEvent();

// Called when the window system asks the program to end outside a failure
// wait (window closed, SIGINT, SIGTERM). Never happens on the handheld.
using QuitHandler = void (*)();
void setQuitHandler(QuitHandler handler);

// Replaces the process with the platform menu launcher. Returns only when
// the launcher cannot be started.
void handOverToLauncher();

// Reads the program's arguments before anything starts: continueProgram to
// go on with the game, verifyAsked or watchAsked for a recording named by
// argv[2], otherwise the exit status to end with at once.
constexpr int continueProgram = -1;
constexpr int verifyAsked = -2;
constexpr int watchAsked = -3;
int handleCommandLine(int argc, char** argv);

// Lets the test platform keep a record of every sound request; the real
// platforms do nothing here.
void noteSoundRequest(int soundId);

// The initials entry opens (true) or closes (false). The page on a touch
// screen says which buttons change and move the letters; elsewhere the
// buttons are printed on the machine and nothing happens here.
void noteInitialsEntry(bool open);
// A player's game has ended and been recorded (its text, as a link carries
// it): the page offers it for sharing; elsewhere nothing happens here.
void noteGameRecorded(const char* text);

// A player's game is in play (true) or its play has ended (false: the
// game-over alarms, the entry or attract mode follow). The page offers its
// pause only in play; elsewhere nothing happens here.
void notePlay(bool inPlay);

// The display style and the volume the player chose, where the machine keeps
// them from one visit to the next: the page keeps them in the browser. The
// other platforms keep nothing (keptSetting gives noSetting) and the game
// starts as a switched-on handheld does.
enum class Setting : uint8_t {
    Style,  // the display style: 1 for colour, 0 for mono
    Volume, // the master volume
};
constexpr int32_t noSetting = -1;
int32_t keptSetting(Setting which);
void keepSetting(Setting which, int32_t value);

// A recorded game played again: while one is set, the clock, the buttons and
// the frame rests are the recording's, and the flavour asks it instead of the
// machine. Checking shows nothing and never waits; watching shows every frame
// in the window at the recording's own pace.
class PlaybackSource {
  public:
    virtual ~PlaybackSource() = default;
    virtual uint32_t clock() = 0;
    // The buttons of the next frame; `real` is what the player holds now.
    virtual ButtonSet nextButtons(ButtonSet real) = 0;
    // A frame has been composed and shown; `due` is the game's word for it.
    virtual void frameShown(std::optional<uint32_t> due) = 0;
    virtual void delayed(uint32_t ms) = 0;
    // Real milliseconds to wait before the frame just shown is over (0 when
    // checking, or when its time has come).
    virtual uint32_t realWaitMs() = 0;
    virtual bool inWindow() const = 0;
    // Draws what marks a watched frame, after its checksum, before it shows.
    virtual void markFrame() {}
};
inline PlaybackSource* playbackSource = nullptr;
