#include "app/modes.h"

#include "app/buttons.h"
#include "audio/sound.h"
#include "gfx/background.h"
#include "gfx/images.h"
#include "gfx/render.h"
#include "platform/platform.h"
#include "recording/keeper.h"
#include "recording/recorder.h"
#include "rules/game.h"
#include "rules/random.h"
#include "scores/entry.h"
#include "scores/highscores.h"

#include <cstdlib>

namespace {

constexpr uint32_t overlayPageMs = 5000;
constexpr uint32_t postGameHoldMs = 10000;
constexpr int gameOverAlarms = 3;
constexpr uint32_t gameOverAlarmGapMs = 500;

// The overlay's pages, in the order they follow each other.
constexpr int32_t titlePage = 0;
constexpr int32_t controlsPage = 1;
constexpr int32_t optionsPage = 2;
constexpr int32_t highScoresPage = 3;
constexpr int32_t overlayPageCount = 4;

bool elapsedMoreThan(uint32_t now, uint32_t since, uint32_t limit)
{
    return static_cast<int32_t>(now - since) > static_cast<int32_t>(limit - 1);
}

void drawScoreField(int32_t value) { drawScore(screenSurface, value, scoreX, scoreY); }

void drawOverlayPage(int32_t page)
{
    switch (page) {
    case titlePage: {
        SDL_Rect source = titleArtwork;
        SDL_Rect place = {82, 89, 0, 0};
        SDL_BlitSurface(sheetSurface, &source, screenSurface, &place);
        break;
    }
    case controlsPage:
        drawText(screenSurface, "A-GAME A", 72, 60);
        drawText(screenSurface, "B-GAME B", 72, 90);
        drawText(screenSurface, "L-MOVE LEFT", 39, 120);
        drawText(screenSurface, "R-MOVE RIGHT", 28, 150);
        break;
    case optionsPage:
        drawText(screenSurface, "VOLUME-VOLUME", 17, 60);
        if (displayStyle == Colour) {
            drawText(screenSurface, "SELECT-MONO", 45, 105);
        } else {
            drawText(screenSurface, "SELECT-COLOUR", 17, 105);
        }
        drawText(screenSurface, "X-HIDE MENU", 45, 150);
        break;
    case highScoresPage:
    default: drawHighScorePage(); break;
    }
}

// A new game, player's or demo: the rules reset the playfield, and the
// volume bar, which is ours, goes with it.
void startNewGame(GameVariant variant)
{
    resetGame(variant);
    volumeBarStart = 0;
}

// The state a menu command leads to; `otherwise` for a command that names none.
ModeState stateForCommand(ButtonCommand command, ModeState otherwise)
{
    switch (command) {
    case ButtonCommand::CmdLeave: return ModeState::Leave;
    case ButtonCommand::CmdGameA: return ModeState::PlayGameA;
    case ButtonCommand::CmdGameB: return ModeState::PlayGameB;
    case ButtonCommand::CmdNone:
    case ButtonCommand::CmdToggleOverlay: break;
    }
    return otherwise;
}

void enterAttract(ModeController& mode)
{
    // [D04] The level in effect is remembered for the next game, except on a
    // re-entry after a demo game, when it is still our own mute; a level the
    // player set during attract mode counts as in effect.
    if (!mode.mutedByAttract || volumeLevel != 0) mode.savedVolume = volumeLevel;
    mode.mutedByAttract = true;
    volumeLevel = 0;
    setSoundVolume(0);
    startNewGame(mode.demoVariant);
    mode.modeTimer = ticks();
    mode.overlayPage = titlePage;
    mode.overlayVisible = 1;
}

// One pass of attract mode; returns the next state.
ModeState runAttractPass(ModeController& mode)
{
    const ButtonCommand command = runAttractInput();
    if (command == ButtonCommand::CmdToggleOverlay) {
        mode.overlayVisible = 1 - mode.overlayVisible;
        return ModeState::Attract;
    }
    if (command != ButtonCommand::CmdNone) return stateForCommand(command, ModeState::Attract);
    spawnFaller();
    updateDifficulty();
    const StepResult result = runGameStep();
    drawPlayfield(segmentTable);
    drawScoreField(mode.heldScore != 0 ? mode.heldScore : gameState.score);
    const ModeState next = result == StepResult::GameOver ? ModeState::EnterPostGame : ModeState::Attract;
    if (mode.overlayVisible == 1) drawOverlayPage(mode.overlayPage);
    const uint32_t now = ticks();
    if (elapsedMoreThan(now, mode.modeTimer, overlayPageMs)) {
        mode.overlayPage = mode.overlayPage < overlayPageCount - 1 ? mode.overlayPage + 1 : titlePage;
        mode.modeTimer = ticks();
    }
    updateVolumeBar(now);
    frameDueBy(mode.modeTimer + overlayPageMs);
    presentFrame();
    return next;
}

ModeState runPostGamePass(ModeController& mode)
{
    ModeState next = ModeState::PostGame;
    if (elapsedMoreThan(ticks(), mode.modeTimer, postGameHoldMs)) {
        next = ModeState::EnterAttract;
        mode.demoVariant = gameState.variant;
    }
    // X does nothing here.
    next = stateForCommand(readMenuButtons(), next);
    drawPlayfield(segmentTable);
    drawScoreField(mode.heldScore != 0 ? mode.heldScore : gameState.score);
    updateVolumeBar(ticks());
    // [D07] Rest only while the hold goes on: a pass that leaves or starts a game
    // must not first wait for the next input or the end of the hold.
    if (next == ModeState::PostGame) frameDueBy(mode.modeTimer + postGameHoldMs);
    presentFrame();
    return next;
}

ModeState runPlayerGame(ModeController& mode, GameVariant variant)
{
    // [D49] From here to the game's end the clock is the game's own, so the
    // game can be kept as its buttons and which rests input woke.
    holdGameClock(true);
    seedRandom(ticks());
    if (volumeLevel == 0) {
        volumeLevel = mode.savedVolume;
        setSoundVolume(mode.savedVolume);
    }
    mode.mutedByAttract = false;
    startGameRecording(variant);
    playGame(variant);
    Recording recording;
    const bool recorded = finishGameRecording(recording);
    holdGameClock(false);
    // [D50] Every player's game is recorded; the best of each variant is kept.
    if (recorded) {
        keepIfBest(recording);
        noteGameRecorded(recordingText(recording).c_str());
    }
    mode.heldScore = gameState.score;
    switch (enterHighScore(mode.heldScore)) {
    case EntryResult::Entered: return ModeState::EnterAttract;
    case EntryResult::NoPlace: break;
    }
    return ModeState::EnterPostGame;
}

} // namespace

GameEnd playGame(GameVariant variant)
{
    startNewGame(variant);
    notePlayerGameStarted();
    notePlay(true);
    StepResult result = StepResult::Continue;
    while (result == StepResult::Continue) {
        const ButtonSet held = readButtons();
        recordButtons(held);
        if (actOnGameButtons(held) == ButtonCommand::CmdLeave) {
            notePlay(false);
            return GameEnd::StartPressed;
        }
        spawnFaller();
        updateDifficulty();
        result = runGameStep();
        drawPlayfield(segmentTable);
        drawScoreField(gameState.score);
        updateVolumeBar(ticks());
        presentRecordedFrame();
    }
    notePlay(false);
    // Game over: three alarms over the unchanged final picture.
    for (int i = 0; i < gameOverAlarms; ++i) {
        drawPlayfield(segmentTable);
        drawScoreField(gameState.score);
        presentRecordedFrame();
        playSound(soundAlarm);
        delay(gameOverAlarmGapMs);
    }
    return GameEnd::ThirdMiss;
}

ModeState runModeController(GameVariant firstDemoVariant)
{
    ModeController mode = {};
    noteModeController(&mode);
    mode.demoVariant = firstDemoVariant;
    mode.modeTimer = ticks();
    // A button still held from before (Start through the start-up pause, say)
    // must not act: wait until everything is released.
    while (firstPressedButton() != noButton) idle();
    mode.heldScore = 0;
    mode.savedVolume = 0;
    mode.overlayPage = titlePage;
    mode.overlayVisible = 1;

    mode.state = ModeState::EnterAttract;
    for (;;) {
        ModeState& state = mode.state;
        switch (state) {
        case ModeState::EnterAttract:
            enterAttract(mode);
            state = ModeState::Attract;
            break;
        case ModeState::Attract: state = runAttractPass(mode); break;
        case ModeState::EnterPostGame:
            mode.modeTimer = ticks();
            state = ModeState::PostGame;
            break;
        case ModeState::PostGame: state = runPostGamePass(mode); break;
        case ModeState::PlayGameA: state = runPlayerGame(mode, GameA); break;
        case ModeState::PlayGameB: state = runPlayerGame(mode, GameB); break;
        case ModeState::Leave: noteModeController(nullptr); return ModeState::Leave;
        }
    }
}
