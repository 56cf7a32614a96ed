#include "app/startup.h"

#include "app/buttons.h"
#include "app/modes.h"
#include "audio/sound.h"
#include "gfx/background.h"
#include "gfx/images.h"
#include "gfx/render.h"
#include "gfx/screencopy.h"
#include "platform/platform.h"
#include "recording/recorder.h"
#include "rules/game.h"
#include "rules/playfield.h"
#include "scores/entry.h"
#include "scores/highscores.h"

#include <cstdio>
#include <cstdlib>

namespace {

constexpr uint32_t failureWaitLimitMs = 10000;

void reportFailure(const char* what) { std::fprintf(stderr, "bigtop: %s: %s\n", what, SDL_GetError()); }

void showFailureScreen()
{
    if (screenSurface == nullptr) return;
    SDL_FillRect(screenSurface, nullptr, SDL_MapRGB(screenSurface->format, 255, 0, 0));
    presentFrame();
}

// The way out after a failure at start-up: show it, wait, hand over.
int failStartUp(const char* what)
{
    reportFailure(what);
    showFailureScreen();
    pollQuitEvents();
    quitToMenu();
    return 0;
}

void waitUntil(uint32_t start, uint32_t duration)
{
    while (static_cast<int32_t>(ticks() - start) < static_cast<int32_t>(duration)) idle();
}

void freeSurface(SDL_Surface*& surface)
{
    if (surface != nullptr) SDL_FreeSurface(surface);
    surface = nullptr;
}

// [D17] The window system asked us to end (desktop only). A finished player's
// game that earned a place keeps it: saved with the letters as they stand.
void quitOnRequest()
{
    saveEarnedScoreOnQuit();
    quitToMenu();
    std::exit(0);
}

} // namespace

void showBonusFlashFrame()
{
    drawPlayfield(segmentTable);
    drawScore(screenSurface, gameState.score, scoreX, scoreY);
    presentRecordedFrame();
}

void pollQuitEvents()
{
    // [D22] On the desktop nobody may be there to press anything, so the wait also
    // ends when the window is closed and after ten quiet seconds.
    const uint32_t start = ticks();
    bool pressSeen = false;
    for (;;) {
        const PlatformEvent event = nextEvent();
        switch (event) {
        case PlatformEvent::LeaveKey: quitToMenu(); std::exit(0);
        case PlatformEvent::Press: pressSeen = true; break;
        case PlatformEvent::Close: return;
        case PlatformEvent::Other: break;
        case PlatformEvent::None:
            if (pressSeen) return;
            if (static_cast<int32_t>(ticks() - start) > static_cast<int32_t>(failureWaitLimitMs)) return;
            idle();
            break;
        }
    }
}

void quitToMenu()
{
    closeSound();
    releaseBackgroundCache();
    freeSurface(monoBackground);
    freeSurface(colourBackground);
    freeSurface(fontSurface);
    freeSurface(sheetSurface);
    closeJoystick();
    stopMedia();
    handOverToLauncher();
}

int runProgram()
{
    startMedia();
    // From here on a close request from the window system ends the program
    // wherever it is, start-up pause included.
    setQuitHandler(quitOnRequest);
    if (!openSound()) {
        // The failure screen needs the screen.
        openScreen();
        hideCursor();
        return failStartUp("cannot open the audio device");
    }
    loadSounds();
    loadHighScores();

    // Start-up pause: the jingle (3676 ms long) when the best Game A score
    // is above 1000, else a silent 900 ms. Nothing is drawn or read meanwhile.
    // [D21] The screen opens inside it: a window (and, on SDL 2 underneath, its
    // renderer) can take longer to come up than the pause on a busy machine.
    const bool jingle = topScoreGameA() > 1000;
    if (jingle) playSound(soundJingle);
    const uint32_t pauseStart = ticks();
    openScreen();
    hideCursor();
    waitUntil(pauseStart, jingle ? 3680 : 900);

    if (screenSurface == nullptr) {
        std::puts("SDL_SetVideoMode screen not initialised.");
        std::fflush(stdout);
        reportFailure("cannot open the 320x240 screen");
        pollQuitEvents();
        quitToMenu();
        return 0;
    }

    imageFailureWait = pollQuitEvents;
    sheetSurface = createSheetSurface();
    if (sheetSurface == nullptr) return failStartUp("cannot make the sprite sheet surface");
    monoBackground = SDL_ConvertSurface(sheetSurface, sheetSurface->format, 0);
    if (monoBackground == nullptr) return failStartUp("cannot copy the sprite sheet");
    colourBackground = SDL_ConvertSurface(sheetSurface, sheetSurface->format, 0);
    if (colourBackground == nullptr) return failStartUp("cannot copy the sprite sheet");
    openJoystick();

    buildBackground(segmentTable);
    toggleDisplayStyle(segmentTable);
    buildBackground(segmentTable);
    toggleDisplayStyle(segmentTable);

    fontSurface = createFontSurface();
    if (fontSurface == nullptr) reportFailure("cannot make the font surface; the game runs without text");
    prepareImageScreenCopies();

    volumeLevel = 64;
    restoreKeptSettings();
    setSoundVolume(volumeLevel);

    bonusFlashFrame = showBonusFlashFrame;
    runModeController(GameA);
    setQuitHandler(nullptr);

    for (int i = 0; i < 2; ++i) {
        playSound(soundAlarm);
        delay(300);
        SDL_FillRect(screenSurface, nullptr, SDL_MapRGB(screenSurface->format, 0, 0, 0));
        presentFrame();
    }
    quitToMenu();
    return 0;
}
