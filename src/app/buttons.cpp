#include "app/buttons.h"

#include "audio/sound.h"
#include "gfx/background.h"
#include "gfx/render.h"
#include "rules/game.h"

uint8_t lastMenuButton = noButton;
uint8_t lastGameButton = noButton;
bool startHeldFromGame = false;
int32_t volumeLevel = 0;
uint32_t volumeBarStart = 0;

namespace {

constexpr int32_t volumeStep = 16;
constexpr int32_t volumeTop = 128;
constexpr int32_t volumeBarMs = 1000;

enum class VolumeDirection : uint8_t {
    Up,
    Down
};

bool held(ButtonSet buttons, int id) { return (buttons & buttonBit(id)) != 0; }

// A new press of a volume button: the first one only brings the bar up; the
// level changes only while the bar is showing.
void pressVolume(VolumeDirection direction)
{
    if (volumeBarStart != 0) {
        const int32_t before = volumeLevel;
        if (direction == VolumeDirection::Up && volumeLevel <= volumeTop - volumeStep) volumeLevel += volumeStep;
        if (direction == VolumeDirection::Down && volumeLevel > volumeStep - 1) volumeLevel -= volumeStep;
        setSoundVolume(volumeLevel);
        if (volumeLevel != before) keepSetting(Setting::Volume, volumeLevel);
    }
    volumeBarStart = ticks();
}

// Acts once per press of an edge-triggered button: returns true when the
// reader's memory did not already hold it.
bool newPress(uint8_t& memory, uint8_t id)
{
    if (memory == id) return false;
    memory = id;
    return true;
}

void switchDisplayStyle()
{
    toggleDisplayStyle(segmentTable);
    keepSetting(Setting::Style, displayStyle == Colour ? 1 : 0);
}

} // namespace

ButtonCommand readMenuButtons()
{
    const ButtonSet buttons = readButtons();
    // [D06] Leaving takes a Start pressed here, not one still held from a game.
    if (!held(buttons, ButtonStart)) startHeldFromGame = false;
    if (held(buttons, ButtonA)) return ButtonCommand::CmdGameA;
    if (held(buttons, ButtonB)) return ButtonCommand::CmdGameB;
    if (held(buttons, ButtonX)) {
        return newPress(lastMenuButton, ButtonX) ? ButtonCommand::CmdToggleOverlay : ButtonCommand::CmdNone;
    }
    if (held(buttons, ButtonStart) && !startHeldFromGame) return ButtonCommand::CmdLeave;
    if (held(buttons, ButtonSelect)) {
        if (newPress(lastMenuButton, ButtonSelect)) switchDisplayStyle();
    } else if (held(buttons, ButtonVolUp)) {
        if (newPress(lastMenuButton, ButtonVolUp)) pressVolume(VolumeDirection::Up);
    } else if (held(buttons, ButtonVolDown)) {
        if (newPress(lastMenuButton, ButtonVolDown)) pressVolume(VolumeDirection::Down);
    } else {
        lastMenuButton = noButton;
    }
    return ButtonCommand::CmdNone;
}

ButtonCommand readGameButtons() { return actOnGameButtons(readButtons()); }

ButtonCommand actOnGameButtons(ButtonSet buttons)
{
    // Seen here, even when L or R hides it, Start must be let go before the
    // menu reader takes it.
    startHeldFromGame = held(buttons, ButtonStart);
    // Left and L share one memory value, right and R another, so sliding
    // from one to the other without letting go moves only once.
    if (held(buttons, ButtonL) || held(buttons, ButtonLeft)) {
        if (newPress(lastGameButton, ButtonL)) moveCatcher(-1);
    } else if (held(buttons, ButtonR) || held(buttons, ButtonRight)) {
        if (newPress(lastGameButton, ButtonR)) moveCatcher(+1);
    } else if (held(buttons, ButtonStart)) {
        return ButtonCommand::CmdLeave;
    } else if (held(buttons, ButtonSelect)) {
        if (newPress(lastGameButton, ButtonSelect)) switchDisplayStyle();
    } else if (held(buttons, ButtonVolUp)) {
        if (newPress(lastGameButton, ButtonVolUp)) pressVolume(VolumeDirection::Up);
    } else if (held(buttons, ButtonVolDown)) {
        if (newPress(lastGameButton, ButtonVolDown)) pressVolume(VolumeDirection::Down);
    } else {
        lastGameButton = noButton;
    }
    checkCatches();
    return ButtonCommand::CmdNone;
}

ButtonCommand runAttractInput()
{
    const ButtonCommand command = readMenuButtons();
    runAutopilotIfDue();
    checkCatches();
    return command;
}

void updateVolumeBar(uint32_t now)
{
    // [D05] 0 means hidden: without that test the bar would flash up in any frame
    // drawn during the first second after the machine started.
    if (volumeBarStart != 0 && static_cast<int32_t>(now - volumeBarStart) < volumeBarMs) {
        drawVolumeBar(volumeLevel);
        frameDueBy(volumeBarStart + volumeBarMs);
    } else {
        volumeBarStart = 0;
    }
}

// [D46] Where the machine keeps them (the page), the display style and the
// volume of the last visit; anything else kept there is ignored.
void restoreKeptSettings()
{
    if (keptSetting(Setting::Style) == 1 && displayStyle != Colour) toggleDisplayStyle(segmentTable);
    const int32_t volume = keptSetting(Setting::Volume);
    if (volume >= 0 && volume <= volumeTop && volume % volumeStep == 0) volumeLevel = volume;
}
