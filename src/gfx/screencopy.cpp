#include "gfx/screencopy.h"

#include "gfx/images.h"
#include "platform/platform.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>

namespace {

struct BackgroundCopy {
    const SDL_Surface* background;
    const SDL_Surface* screen;
    Uint8 pixels[screenCopyHeight][screenCopyWidth];
};
BackgroundCopy backgroundCopies[2];

// An image in the screen's palette; its transparent pixels hold `key`, an
// entry that none of its visible pixels uses.
struct ImageCopy {
    const SDL_Surface* image;
    const SDL_Surface* screen;
    bool valid;
    Uint8 key;
    int width;
    int height;
    Uint8* pixels;
};
Uint8 sheetCopyPixels[sheetHeight][sheetWidth];
Uint8 fontCopyPixels[fontHeight][fontWidth];
ImageCopy sheetCopy = {nullptr, nullptr, false, 0, sheetWidth, sheetHeight, &sheetCopyPixels[0][0]};
ImageCopy fontCopy = {nullptr, nullptr, false, 0, fontWidth, fontHeight, &fontCopyPixels[0][0]};

// A surface over `pixels` with the screen's palette, so that SDL's blit onto
// it translates exactly as a blit onto the screen does.
SDL_Surface* screenPaletteCanvas(Uint8* pixels, int width, int height)
{
    SDL_Surface* canvas = SDL_CreateRGBSurfaceFrom(pixels, width, height, 8, width, 0, 0, 0, 0);
    if (canvas == nullptr) return nullptr;
    const SDL_Palette* screenPalette = screenSurface->format->palette;
    SDL_SetPalette(canvas, SDL_LOGPAL, screenPalette->colors, 0, screenPalette->ncolors);
    return canvas;
}

Uint8 pixelAt(const SDL_Surface* surface, int x, int y)
{
    return static_cast<const Uint8*>(surface->pixels)[y * surface->pitch + x];
}

bool makeImageCopy(ImageCopy& entry, SDL_Surface* image)
{
    if (image->w != entry.width || image->h != entry.height || image->format->BytesPerPixel != 1 ||
        (image->flags & SDL_SRCCOLORKEY) == 0) {
        return false;
    }
    SDL_Surface* canvas = screenPaletteCanvas(entry.pixels, entry.width, entry.height);
    if (canvas == nullptr) return false;
    std::memset(entry.pixels, 0, static_cast<size_t>(entry.width) * entry.height);
    SDL_Rect origin = {0, 0, 0, 0};
    const int result = SDL_BlitSurface(image, nullptr, canvas, &origin);
    SDL_FreeSurface(canvas);
    if (result != 0 || SDL_LockSurface(image) != 0) return false;

    const Uint32 imageKey = image->format->colorkey;
    bool used[256] = {};
    for (int y = 0; y < entry.height; ++y) {
        for (int x = 0; x < entry.width; ++x) {
            if (pixelAt(image, x, y) != imageKey) used[entry.pixels[y * entry.width + x]] = true;
        }
    }
    int key = 0;
    while (key < 256 && used[key]) ++key;
    if (key < 256) {
        for (int y = 0; y < entry.height; ++y) {
            for (int x = 0; x < entry.width; ++x) {
                if (pixelAt(image, x, y) == imageKey) entry.pixels[y * entry.width + x] = static_cast<Uint8>(key);
            }
        }
    }
    SDL_UnlockSurface(image);
    // With every entry some visible pixel's colour no key is free; SDL keeps translating.
    if (key == 256) return false;
    entry.key = static_cast<Uint8>(key);
    return true;
}

// Sixteen pixels at once, in the compiler's portable vector type (SSE2 or
// NEON where there is one, plain words elsewhere).
using PixelBlock = Uint8 __attribute__((vector_size(16)));
using PixelMask = int8_t __attribute__((vector_size(16)));

inline PixelBlock loadBlock(const Uint8* pixels)
{
    PixelBlock block;
    std::memcpy(&block, pixels, sizeof block);
    return block;
}

// The source where it is not the key, else the target.
inline PixelBlock keyedBlock(PixelBlock from, PixelBlock to, PixelBlock keys)
{
    const auto drawn = reinterpret_cast<PixelBlock>(static_cast<PixelMask>(from != keys));
    return (from & drawn) | (to & ~drawn);
}

// Copies one row, leaving the target wherever the source holds the key. A
// row that is not a whole number of blocks ends with a block that overlaps
// the one before it; its target is read before anything is written, and a
// pixel drawn twice from the same source comes out the same.
inline void copyKeyedRow(Uint8* target, const Uint8* source, int width, PixelBlock keys)
{
    constexpr int blockSize = sizeof(PixelBlock);
    if (width < blockSize) {
        const Uint8 key = keys[0];
        for (int x = 0; x < width; ++x) {
            if (source[x] != key) target[x] = source[x];
        }
        return;
    }
    const int tail = width - blockSize;
    const PixelBlock tailTo = loadBlock(target + tail);
    int x = 0;
    for (; x <= tail; x += blockSize) {
        const PixelBlock block = keyedBlock(loadBlock(source + x), loadBlock(target + x), keys);
        std::memcpy(target + x, &block, sizeof block);
    }
    if (x < width) {
        const PixelBlock block = keyedBlock(loadBlock(source + tail), tailTo, keys);
        std::memcpy(target + tail, &block, sizeof block);
    }
}

} // namespace

void makeBackgroundScreenCopy(DisplayStyle style, SDL_Surface* background)
{
    // Drawn through SDL's own translated blit, so the copy holds exactly what
    // a direct blit to the screen gives.
    BackgroundCopy& entry = backgroundCopies[style == Mono ? Mono : Colour];
    entry.background = nullptr;
    entry.screen = nullptr;
    if (background == nullptr || screenSurface == nullptr || screenSurface->format->palette == nullptr) return;
    SDL_Surface* canvas = screenPaletteCanvas(&entry.pixels[0][0], screenCopyWidth, screenCopyHeight);
    if (canvas == nullptr) return;
    std::memset(entry.pixels, 0, sizeof entry.pixels);
    SDL_Rect origin = {0, 0, 0, 0};
    const int result = SDL_BlitSurface(background, nullptr, canvas, &origin);
    SDL_FreeSurface(canvas);
    if (result != 0) return;
    entry.background = background;
    entry.screen = screenSurface;
}

const Uint8* backgroundScreenCopy(DisplayStyle style)
{
    const BackgroundCopy& entry = backgroundCopies[style == Mono ? Mono : Colour];
    const SDL_Surface* background = style == Mono ? monoBackground : colourBackground;
    if (entry.background == nullptr || entry.background != background || entry.screen != screenSurface) return nullptr;
    return &entry.pixels[0][0];
}

namespace {

// The copy of `image` for `target`, made if it is missing or stale; null
// when there is none to draw from.
const ImageCopy* currentImageCopy(SDL_Surface* image, SDL_Surface* target)
{
    if (image == nullptr || target == nullptr || target != screenSurface || target->format->BytesPerPixel != 1 ||
        target->format->palette == nullptr) {
        return nullptr;
    }
    ImageCopy* entry = image == sheetSurface ? &sheetCopy : image == fontSurface ? &fontCopy : nullptr;
    if (entry == nullptr) return nullptr;
    if (entry->image != image || entry->screen != target) {
        entry->image = image;
        entry->screen = target;
        entry->valid = makeImageCopy(*entry, image);
    }
    return entry->valid ? entry : nullptr;
}

} // namespace

void prepareImageScreenCopies()
{
    currentImageCopy(sheetSurface, screenSurface);
    currentImageCopy(fontSurface, screenSurface);
}

bool blitFromScreenCopy(SDL_Surface* image, const SDL_Rect& from, SDL_Surface* target, int x, int y)
{
    const ImageCopy* entry = currentImageCopy(image, target);
    if (entry == nullptr) return false;

    // The clipping of SDL_BlitSurface: first to the source, then to the target's clip rectangle.
    int sourceX = from.x;
    int sourceY = from.y;
    int width = from.w;
    int height = from.h;
    if (sourceX < 0) {
        width += sourceX;
        x -= sourceX;
        sourceX = 0;
    }
    if (entry->width - sourceX < width) width = entry->width - sourceX;
    if (sourceY < 0) {
        height += sourceY;
        y -= sourceY;
        sourceY = 0;
    }
    if (entry->height - sourceY < height) height = entry->height - sourceY;
    const SDL_Rect& clip = target->clip_rect;
    if (clip.x > x) {
        width -= clip.x - x;
        sourceX += clip.x - x;
        x = clip.x;
    }
    if (x + width > clip.x + clip.w) width = clip.x + clip.w - x;
    if (clip.y > y) {
        height -= clip.y - y;
        sourceY += clip.y - y;
        y = clip.y;
    }
    if (y + height > clip.y + clip.h) height = clip.y + clip.h - y;
    if (width <= 0 || height <= 0) return true;

    if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0) return true;
    // Locals, so that the byte stores cannot make the compiler reload them.
    const int targetPitch = target->pitch;
    const int sourcePitch = entry->width;
    PixelBlock keys;
    std::memset(&keys, entry->key, sizeof keys);
    auto* targetRow = static_cast<Uint8*>(target->pixels) + y * targetPitch + x;
    const Uint8* sourceRow = entry->pixels + sourceY * sourcePitch + sourceX;
    for (int row = 0; row < height; ++row) {
        copyKeyedRow(targetRow, sourceRow, width, keys);
        targetRow += targetPitch;
        sourceRow += sourcePitch;
    }
    if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
    return true;
}

void releaseScreenCopies()
{
    for (BackgroundCopy& entry : backgroundCopies) {
        entry.background = nullptr;
        entry.screen = nullptr;
    }
    for (ImageCopy* entry : {&sheetCopy, &fontCopy}) {
        entry->image = nullptr;
        entry->screen = nullptr;
        entry->valid = false;
    }
}
