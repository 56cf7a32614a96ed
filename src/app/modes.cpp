#include "app/modes.h"

#include "app/buttons.h"
#include "audio/sound.h"
#include "gfx/background.h"
#include "gfx/images.h"
#include "gfx/render.h"
#include "platform/platform.h"
#include "rules/game.h"
#include "rules/random.h"
#include "scores/entry.h"
#include "scores/highscores.h"

#include <cstdlib>

const ModeController* activeModeController = nullptr;

namespace {

constexpr uint32_t overlayPageMs = 5000;
constexpr uint32_t postGameHoldMs = 10000;
constexpr int32_t overlayPageCount = 4;
constexpr int gameOverAlarms = 3;
constexpr uint32_t gameOverAlarmGapMs = 500;

bool elapsedMoreThan(uint32_t now, uint32_t since, uint32_t limit)
{
    return static_cast<int32_t>(now - since) > static_cast<int32_t>(limit - 1);
}

void drawScoreField(int32_t value) { drawScore(screenSurface, value, scoreX, scoreY); }

void drawOverlayPage(int32_t page)
{
    switch (page) {
    case 0: {
        SDL_Rect source = {0, 447, 156, 62};
        SDL_Rect place = {82, 89, 0, 0};
        SDL_BlitSurface(sheetSurface, &source, screenSurface, &place);
        break;
    }
    case 1:
        drawText(screenSurface, "A-GAME A", 72, 60);
        drawText(screenSurface, "B-GAME B", 72, 90);
        drawText(screenSurface, "L-MOVE LEFT", 39, 120);
        drawText(screenSurface, "R-MOVE RIGHT", 28, 150);
        break;
    case 2:
        drawText(screenSurface, "VOLUME-VOLUME", 17, 60);
        if (displayStyle == Colour) {
            drawText(screenSurface, "SELECT-MONO", 45, 105);
        } else {
            drawText(screenSurface, "SELECT-COLOUR", 17, 105);
        }
        drawText(screenSurface, "X-HIDE MENU", 45, 150);
        break;
    default: drawHighScorePage(); break;
    }
}

void enterAttract(ModeController& mode)
{
    // The level in effect is remembered for the next game, except on a
    // re-entry after a demo game, when it is still our own mute; a level the
    // player set during attract mode counts as in effect.
    if (!mode.mutedByAttract || volumeLevel != 0) mode.savedVolume = volumeLevel;
    mode.mutedByAttract = true;
    volumeLevel = 0;
    setSoundVolume(0);
    resetGame(mode.demoVariant);
    mode.modeTimer = ticks();
    mode.overlayPage = 0;
    mode.overlayVisible = 1;
}

// One pass of attract mode; returns the next state.
int32_t runAttractPass(ModeController& mode)
{
    const int32_t command = runAttractInput();
    if (command == CmdLeave) return Leave;
    if (command == CmdGameA) return PlayGameA;
    if (command == CmdGameB) return PlayGameB;
    if (command == CmdToggleOverlay) {
        mode.overlayVisible = 1 - mode.overlayVisible;
        return Attract;
    }
    spawnFaller();
    updateDifficulty();
    const int32_t result = runGameStep();
    drawPlayfield(segmentTable);
    drawScoreField(mode.heldScore != 0 ? mode.heldScore : gameState.score);
    const int32_t next = result == 3 ? EnterPostGame : Attract;
    if (mode.overlayVisible == 1) drawOverlayPage(mode.overlayPage);
    const uint32_t now = ticks();
    if (elapsedMoreThan(now, mode.modeTimer, overlayPageMs)) {
        mode.overlayPage = mode.overlayPage < overlayPageCount - 1 ? mode.overlayPage + 1 : 0;
        mode.modeTimer = ticks();
    }
    updateVolumeBar(now);
    frameDueBy(mode.modeTimer + overlayPageMs);
    presentFrame();
    return next;
}

int32_t runPostGamePass(ModeController& mode)
{
    int32_t next = PostGame;
    if (elapsedMoreThan(ticks(), mode.modeTimer, postGameHoldMs)) {
        next = EnterAttract;
        mode.demoVariant = gameState.variant;
    }
    const int32_t command = readMenuButtons();
    if (command == CmdLeave || command == CmdGameA || command == CmdGameB) next = command;
    drawPlayfield(segmentTable);
    drawScoreField(mode.heldScore != 0 ? mode.heldScore : gameState.score);
    updateVolumeBar(ticks());
    frameDueBy(mode.modeTimer + postGameHoldMs);
    presentFrame();
    return next;
}

int32_t runPlayerGame(ModeController& mode, GameVariant variant)
{
    seedRandom(ticks());
    if (volumeLevel == 0) {
        volumeLevel = mode.savedVolume;
        setSoundVolume(mode.savedVolume);
    }
    mode.mutedByAttract = false;
    playGame(variant);
    mode.heldScore = gameState.score;
    return enterHighScore(mode.heldScore) == 1 ? EnterAttract : EnterPostGame;
}

} // namespace

int32_t playGame(GameVariant variant)
{
    resetGame(variant);
    notePlayerGameStarted();
    int32_t result = 0;
    while (result == 0) {
        if (readGameButtons() == CmdLeave) return Leave;
        spawnFaller();
        updateDifficulty();
        result = runGameStep();
        drawPlayfield(segmentTable);
        drawScoreField(gameState.score);
        updateVolumeBar(ticks());
        presentFrame();
    }
    // Game over: three alarms over the unchanged final picture.
    for (int i = 0; i < gameOverAlarms; ++i) {
        drawPlayfield(segmentTable);
        drawScoreField(gameState.score);
        presentFrame();
        playSound(soundAlarm);
        delay(gameOverAlarmGapMs);
    }
    return 3;
}

int32_t runModeController(GameVariant firstDemoVariant)
{
    ModeController mode = {};
    activeModeController = &mode;
    mode.demoVariant = firstDemoVariant;
    mode.modeTimer = ticks();
    // A button still held from before (Start through the start-up pause, say)
    // must not act: wait until everything is released.
    while (firstPressedButton() != noButton) idle();
    mode.heldScore = 0;
    mode.savedVolume = 0;
    mode.overlayPage = 0;
    mode.overlayVisible = 1;

    mode.state = EnterAttract;
    for (;;) {
        int32_t& state = mode.state;
        switch (state) {
        case EnterAttract:
            enterAttract(mode);
            state = Attract;
            break;
        case Attract: state = runAttractPass(mode); break;
        case EnterPostGame:
            mode.modeTimer = ticks();
            state = PostGame;
            break;
        case PostGame: state = runPostGamePass(mode); break;
        case PlayGameA: state = runPlayerGame(mode, GameA); break;
        case PlayGameB: state = runPlayerGame(mode, GameB); break;
        case Leave:
        default: activeModeController = nullptr; return Leave;
        }
    }
}
