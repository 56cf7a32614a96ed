/*
 * Opens and closes the presentation in start-up's order: media, screen, sprite sheet, two
 * background surfaces copied from the sheet, font, then the screen-palette image copies. Opening
 * stops at the first failure and leaves what was made for the close to free.
 */
#include "gfx/offscreen.h"

#include "gfx/background.h"
#include "gfx/images.h"
#include "gfx/screencopy.h"
#include "platform/platform.h"
#include "rules/playfield.h"

#include <initializer_list>

bool openOffscreenPresentation()
{
    startMedia();
    if (openScreen() == nullptr) return false;
    sheetSurface = createSheetSurface();
    if (sheetSurface == nullptr) return false;
    // Both backgrounds start as full copies of the sheet in its own palettised format, so
    // composing one never touches the sheet itself.
    monoBackground = SDL_ConvertSurface(sheetSurface, sheetSurface->format, 0);
    colourBackground = SDL_ConvertSurface(sheetSurface, sheetSurface->format, 0);
    if (monoBackground == nullptr || colourBackground == nullptr) return false;
    // Build, switch style, build the other, switch back: both backgrounds get composed, ending in
    // the starting style.
    buildBackground(segmentTable);
    toggleDisplayStyle(segmentTable);
    buildBackground(segmentTable);
    toggleDisplayStyle(segmentTable);
    fontSurface = createFontSurface();
    if (fontSurface == nullptr) return false;
    prepareImageScreenCopies();
    return true;
}

void closeOffscreenPresentation()
{
    releaseBackgroundCache();
    // Each pointer is nulled after freeing, so a close after a partial open, or a second close,
    // frees nothing twice.
    for (SDL_Surface** surface : {&monoBackground, &colourBackground, &fontSurface, &sheetSurface}) {
        if (*surface != nullptr) SDL_FreeSurface(*surface);
        *surface = nullptr;
    }
    stopMedia();
}
