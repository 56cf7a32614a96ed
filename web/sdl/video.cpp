// The subset of SDL 1.2 this game uses, for the browser and the handheld
// port over SDL 2 (port/sdl): 8-bit palettised software surfaces with SDL
// 1.2's rules for palettes, colour keys, fills, clipped blits with
// nearest-colour translation and surface conversion; and, for the port's
// enlarged picture, a 32-bit screen the game writes itself.
#include "platform/default_palette.h"
#include "websdl.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

// SDL's opaque blit map: here the palette translation from one surface to
// the last target it was blitted onto.
struct SDL_BlitMap {
    const SDL_Surface* target;
    unsigned epoch;
    bool identity;
    Uint8 table[256];
};

namespace {

constexpr int paletteSize = 256;

SDL_Surface* screen = nullptr;
// Moves on at every palette change and every freed surface, so that no
// translation table outlives the palettes it was made from.
unsigned paletteEpoch = 1;

void setDefaultPalette(SDL_Palette* palette)
{
    static_assert(static_cast<int>(defaultPalette.size()) == paletteSize);
    std::copy(defaultPalette.begin(), defaultPalette.end(), palette->colors);
}

SDL_PixelFormat* newIndexedFormat()
{
    auto* format = static_cast<SDL_PixelFormat*>(std::calloc(1, sizeof(SDL_PixelFormat)));
    auto* palette = static_cast<SDL_Palette*>(std::calloc(1, sizeof(SDL_Palette)));
    auto* colours = static_cast<SDL_Color*>(std::calloc(paletteSize, sizeof(SDL_Color)));
    if (format == nullptr || palette == nullptr || colours == nullptr) {
        std::free(format);
        std::free(palette);
        std::free(colours);
        return nullptr;
    }
    palette->ncolors = paletteSize;
    palette->colors = colours;
    format->palette = palette;
    format->BitsPerPixel = 8;
    format->BytesPerPixel = 1;
    format->Rloss = format->Gloss = format->Bloss = format->Aloss = 8;
    format->alpha = SDL_ALPHA_OPAQUE;
    return format;
}

void freeFormat(SDL_PixelFormat* format)
{
    if (format == nullptr) return;
    if (format->palette != nullptr) std::free(format->palette->colors);
    std::free(format->palette);
    std::free(format);
}

// A surface of `width` x `height` 8-bit pixels with an all-black palette;
// over `pixels` when given (SDL_PREALLOC), else over zeroed memory of its own.
SDL_Surface* newSurface(int width, int height, void* pixels, int pitch)
{
    if (width < 0 || height < 0) {
        webSetError("Invalid surface size");
        return nullptr;
    }
    auto* surface = static_cast<SDL_Surface*>(std::calloc(1, sizeof(SDL_Surface)));
    SDL_PixelFormat* format = newIndexedFormat();
    auto* map = static_cast<SDL_BlitMap*>(std::calloc(1, sizeof(SDL_BlitMap)));
    if (pixels == nullptr) {
        pitch = (width + 3) & ~3; // rows padded to four bytes, as SDL does
        pixels = std::calloc(static_cast<size_t>(pitch) * height + 1, 1);
    } else {
        if (surface != nullptr) surface->flags = SDL_PREALLOC;
    }
    if (surface == nullptr || format == nullptr || map == nullptr || pixels == nullptr) {
        if (surface != nullptr && (surface->flags & SDL_PREALLOC) == 0) std::free(pixels);
        std::free(surface);
        freeFormat(format);
        std::free(map);
        webSetError("Out of memory");
        return nullptr;
    }
    surface->format = format;
    surface->w = width;
    surface->h = height;
    surface->pitch = static_cast<Uint16>(pitch);
    surface->pixels = pixels;
    surface->clip_rect = {0, 0, static_cast<Uint16>(width), static_cast<Uint16>(height)};
    surface->map = map;
    surface->refcount = 1;
    return surface;
}

// SDL's nearest colour: the smallest sum of squared differences, the lowest
// index among equals.
Uint8 nearestColour(const SDL_Palette* palette, Uint8 r, Uint8 g, Uint8 b)
{
    unsigned smallest = ~0u;
    Uint8 pixel = 0;
    for (int i = 0; i < palette->ncolors; ++i) {
        const int rd = palette->colors[i].r - r;
        const int gd = palette->colors[i].g - g;
        const int bd = palette->colors[i].b - b;
        const auto distance = static_cast<unsigned>(rd * rd + gd * gd + bd * bd);
        if (distance < smallest) {
            pixel = static_cast<Uint8>(i);
            if (distance == 0) break;
            smallest = distance;
        }
    }
    return pixel;
}

// The translation from `source`'s palette to `target`'s: none when the
// colours are the same entry for entry, else each source entry's nearest.
const SDL_BlitMap& blitMap(SDL_Surface* source, const SDL_Surface* target)
{
    SDL_BlitMap& map = *source->map;
    if (map.target == target && map.epoch == paletteEpoch) return map;
    map.target = target;
    map.epoch = paletteEpoch;
    const SDL_Palette* from = source->format->palette;
    const SDL_Palette* to = target->format->palette;
    map.identity = from == to || (from->ncolors <= to->ncolors &&
                                  std::memcmp(from->colors, to->colors, from->ncolors * sizeof(SDL_Color)) == 0);
    if (!map.identity) {
        for (int i = 0; i < from->ncolors; ++i) {
            map.table[i] = nearestColour(to, from->colors[i].r, from->colors[i].g, from->colors[i].b);
        }
    }
    return map;
}

// Copies an already clipped rectangle, skipping key pixels and translating
// the rest.
void copyPixels(SDL_Surface* source, const SDL_Rect& from, SDL_Surface* target, const SDL_Rect& to)
{
    const SDL_BlitMap& map = blitMap(source, target);
    const bool keyed = (source->flags & SDL_SRCCOLORKEY) != 0;
    const Uint32 key = source->format->colorkey;
    for (int row = 0; row < from.h; ++row) {
        const Uint8* in = static_cast<const Uint8*>(source->pixels) + (from.y + row) * source->pitch + from.x;
        Uint8* out = static_cast<Uint8*>(target->pixels) + (to.y + row) * target->pitch + to.x;
        if (!keyed && map.identity) {
            std::memmove(out, in, from.w);
            continue;
        }
        for (int x = 0; x < from.w; ++x) {
            const Uint8 pixel = in[x];
            if (keyed && pixel == key) continue;
            out[x] = map.identity ? pixel : map.table[pixel];
        }
    }
}

bool paletteIsEmpty(const SDL_Palette* palette)
{
    for (int i = 0; i < palette->ncolors; ++i) {
        const SDL_Color& c = palette->colors[i];
        if ((c.r | c.g | c.b) != 0) return false;
    }
    return true;
}

bool intersectRects(const SDL_Rect* a, const SDL_Rect* b, SDL_Rect* result)
{
    const int left = a->x > b->x ? a->x : b->x;
    const int top = a->y > b->y ? a->y : b->y;
    const int right = a->x + a->w < b->x + b->w ? a->x + a->w : b->x + b->w;
    const int bottom = a->y + a->h < b->y + b->h ? a->y + a->h : b->y + b->h;
    result->x = static_cast<Sint16>(left);
    result->y = static_cast<Sint16>(top);
    result->w = static_cast<Uint16>(right > left ? right - left : 0);
    result->h = static_cast<Uint16>(bottom > top ? bottom - top : 0);
    return right > left && bottom > top;
}

// The 32-bit screen of an enlarged picture: 0x00RRGGBB pixels, no palette.
SDL_Surface* newTrueColourScreen(int width, int height)
{
    auto* surface = static_cast<SDL_Surface*>(std::calloc(1, sizeof(SDL_Surface)));
    auto* format = static_cast<SDL_PixelFormat*>(std::calloc(1, sizeof(SDL_PixelFormat)));
    void* pixels = width > 0 && height > 0 ? std::calloc(static_cast<size_t>(width) * height, 4) : nullptr;
    if (surface == nullptr || format == nullptr || pixels == nullptr) {
        std::free(surface);
        std::free(format);
        std::free(pixels);
        webSetError("Out of memory");
        return nullptr;
    }
    format->BitsPerPixel = 32;
    format->BytesPerPixel = 4;
    format->Rshift = 16;
    format->Gshift = 8;
    format->Rmask = 0xff0000;
    format->Gmask = 0xff00;
    format->Bmask = 0xff;
    format->Aloss = 8;
    format->alpha = SDL_ALPHA_OPAQUE;
    surface->format = format;
    surface->w = width;
    surface->h = height;
    surface->pitch = static_cast<Uint16>(width * 4);
    surface->pixels = pixels;
    surface->clip_rect = {0, 0, static_cast<Uint16>(width), static_cast<Uint16>(height)};
    surface->refcount = 1;
    return surface;
}

void freeScreen(SDL_Surface* surface)
{
    std::free(surface->pixels);
    freeFormat(surface->format);
    std::free(surface->map);
    std::free(surface);
    ++paletteEpoch;
}

} // namespace

SDL_Surface* webScreen() { return screen; }

extern "C" {

void webCloseScreen()
{
    if (screen == nullptr) return;
    SDL_Surface* closing = screen;
    screen = nullptr;
    freeScreen(closing);
}

// The handheld port opens its SDL 2 screen around this one (port/sdl), and
// builds it under another name.
#ifndef WEBSDL_SET_VIDEO_MODE
#define WEBSDL_SET_VIDEO_MODE SDL_SetVideoMode
#endif
SDL_Surface* WEBSDL_SET_VIDEO_MODE(int width, int height, int bpp, Uint32 flags)
{
    if ((SDL_WasInit(SDL_INIT_VIDEO)) == 0) {
        webSetError("Video subsystem has not been initialized");
        return nullptr;
    }
    if (bpp != 8 && bpp != 32) {
        webSetError("Only 8-bit and 32-bit screens here");
        return nullptr;
    }
    webCloseScreen();
    screen = bpp == 8 ? newSurface(width, height, nullptr, 0) : newTrueColourScreen(width, height);
    if (screen == nullptr) return nullptr;
    screen->flags = flags & (SDL_NOFRAME | SDL_FULLSCREEN);
    if (bpp == 8) setDefaultPalette(screen->format->palette);
    ++paletteEpoch;
    return screen;
}

SDL_Surface* SDL_GetVideoSurface(void) { return screen; }

SDL_Surface* SDL_CreateRGBSurfaceFrom(void* pixels, int width, int height, int depth, int pitch, Uint32, Uint32, Uint32,
                                      Uint32)
{
    if (depth != 8) {
        webSetError("Only 8-bit surfaces here");
        return nullptr;
    }
    return newSurface(width, height, pixels, pitch);
}

SDL_Surface* SDL_CreateRGBSurface(Uint32, int width, int height, int depth, Uint32, Uint32, Uint32, Uint32)
{
    if (depth != 8) {
        webSetError("Only 8-bit surfaces here");
        return nullptr;
    }
    return newSurface(width, height, nullptr, 0);
}

void SDL_FreeSurface(SDL_Surface* surface)
{
    // The screen belongs to the video mode; SDL_Quit disposes of it.
    if (surface == nullptr || surface == screen) return;
    if (--surface->refcount > 0) return;
    if ((surface->flags & SDL_PREALLOC) == 0) std::free(surface->pixels);
    freeFormat(surface->format);
    std::free(surface->map);
    std::free(surface);
    ++paletteEpoch;
}

int SDL_LockSurface(SDL_Surface* surface)
{
    ++surface->locked;
    return 0;
}

void SDL_UnlockSurface(SDL_Surface* surface)
{
    if (surface->locked > 0) --surface->locked;
}

int SDL_SetPalette(SDL_Surface* surface, int flags, SDL_Color* colours, int first, int count)
{
    SDL_Palette* palette = surface != nullptr ? surface->format->palette : nullptr;
    if (palette == nullptr || (flags & (SDL_LOGPAL | SDL_PHYSPAL)) == 0) return 0;
    int gotAll = 1;
    if (first < 0 || first >= palette->ncolors) return 0;
    if (first + count > palette->ncolors) {
        count = palette->ncolors - first;
        gotAll = 0;
    }
    // One palette serves as logical and physical: the screen never shows
    // other colours than its logical ones in this game.
    if (count > 0 && palette->colors + first != colours) {
        std::memmove(palette->colors + first, colours, count * sizeof(SDL_Color));
    }
    ++paletteEpoch;
    return gotAll;
}

int SDL_SetColors(SDL_Surface* surface, SDL_Color* colours, int first, int count)
{
    return SDL_SetPalette(surface, SDL_LOGPAL | SDL_PHYSPAL, colours, first, count);
}

int SDL_SetColorKey(SDL_Surface* surface, Uint32 flag, Uint32 key)
{
    if ((flag & SDL_SRCCOLORKEY) != 0) {
        surface->flags |= SDL_SRCCOLORKEY;
        surface->format->colorkey = key;
    } else {
        surface->flags &= ~SDL_SRCCOLORKEY;
        surface->format->colorkey = 0;
    }
    return 0;
}

Uint32 SDL_MapRGB(const SDL_PixelFormat* const format, const Uint8 r, const Uint8 g, const Uint8 b)
{
    if (format->palette == nullptr) return (Uint32{r} << format->Rshift) | (Uint32{g} << format->Gshift) | b;
    return nearestColour(format->palette, r, g, b);
}

void SDL_GetRGB(Uint32 pixel, const SDL_PixelFormat* const format, Uint8* r, Uint8* g, Uint8* b)
{
    const SDL_Color c = format->palette != nullptr && pixel < static_cast<Uint32>(format->palette->ncolors)
                            ? format->palette->colors[pixel]
                            : SDL_Color{0, 0, 0, 0};
    *r = c.r;
    *g = c.g;
    *b = c.b;
}

SDL_bool SDL_SetClipRect(SDL_Surface* surface, const SDL_Rect* rect)
{
    const SDL_Rect whole = {0, 0, static_cast<Uint16>(surface->w), static_cast<Uint16>(surface->h)};
    if (rect == nullptr) {
        surface->clip_rect = whole;
        return SDL_TRUE;
    }
    SDL_Rect clipped = *rect;
    return intersectRects(&clipped, &whole, &surface->clip_rect) ? SDL_TRUE : SDL_FALSE;
}

int SDL_FillRect(SDL_Surface* target, SDL_Rect* rect, Uint32 colour)
{
    SDL_Rect area = target->clip_rect;
    if (rect != nullptr) {
        // As in SDL, the caller's rectangle is clipped in place.
        if (!intersectRects(rect, &target->clip_rect, rect)) return 0;
        area = *rect;
    }
    for (int row = 0; row < area.h; ++row) {
        std::memset(static_cast<Uint8*>(target->pixels) + (area.y + row) * target->pitch + area.x,
                    static_cast<int>(colour & 0xff), area.w);
    }
    return 0;
}

// SDL_BlitSurface: the source rectangle (all of it when null) is clipped to
// the source, then the target position to the target's clip rectangle; the
// target rectangle is given back with the size actually drawn.
int SDL_UpperBlit(SDL_Surface* source, SDL_Rect* from, SDL_Surface* target, SDL_Rect* to)
{
    if (source == nullptr || target == nullptr) {
        webSetError("SDL_UpperBlit: passed a NULL surface");
        return -1;
    }
    if (source->locked != 0 || target->locked != 0) {
        webSetError("Surfaces must not be locked during blit");
        return -1;
    }
    SDL_Rect fullTarget = {0, 0, 0, 0};
    if (to == nullptr) to = &fullTarget;
    int sourceX = 0;
    int sourceY = 0;
    int width = source->w;
    int height = source->h;
    if (from != nullptr) {
        sourceX = from->x;
        width = from->w;
        if (sourceX < 0) {
            width += sourceX;
            to->x = static_cast<Sint16>(to->x - sourceX);
            sourceX = 0;
        }
        if (source->w - sourceX < width) width = source->w - sourceX;
        sourceY = from->y;
        height = from->h;
        if (sourceY < 0) {
            height += sourceY;
            to->y = static_cast<Sint16>(to->y - sourceY);
            sourceY = 0;
        }
        if (source->h - sourceY < height) height = source->h - sourceY;
    }
    const SDL_Rect& clip = target->clip_rect;
    int dx = clip.x - to->x;
    if (dx > 0) {
        width -= dx;
        to->x = static_cast<Sint16>(to->x + dx);
        sourceX += dx;
    }
    dx = to->x + width - clip.x - clip.w;
    if (dx > 0) width -= dx;
    int dy = clip.y - to->y;
    if (dy > 0) {
        height -= dy;
        to->y = static_cast<Sint16>(to->y + dy);
        sourceY += dy;
    }
    dy = to->y + height - clip.y - clip.h;
    if (dy > 0) height -= dy;
    if (width <= 0 || height <= 0) {
        to->w = 0;
        to->h = 0;
        return 0;
    }
    const SDL_Rect clippedFrom = {static_cast<Sint16>(sourceX), static_cast<Sint16>(sourceY),
                                  static_cast<Uint16>(width), static_cast<Uint16>(height)};
    to->w = static_cast<Uint16>(width);
    to->h = static_cast<Uint16>(height);
    copyPixels(source, clippedFrom, target, *to);
    return 0;
}

// A copy of `source` in `format`: its palette, the pixels copied through a
// blit with the key off, then the key's colour looked up again in the copy.
SDL_Surface* SDL_ConvertSurface(SDL_Surface* source, SDL_PixelFormat* format, Uint32)
{
    if (format->BitsPerPixel != 8 || format->palette == nullptr) {
        webSetError("Only 8-bit surfaces here");
        return nullptr;
    }
    if (paletteIsEmpty(format->palette)) {
        webSetError("Empty destination palette");
        return nullptr;
    }
    SDL_Surface* copy = newSurface(source->w, source->h, nullptr, 0);
    if (copy == nullptr) return nullptr;
    SDL_SetPalette(copy, SDL_LOGPAL, format->palette->colors, 0, format->palette->ncolors);
    const Uint32 sourceFlags = source->flags;
    const Uint32 key = source->format->colorkey;
    if ((sourceFlags & SDL_SRCCOLORKEY) != 0) SDL_SetColorKey(source, 0, 0);
    SDL_Rect whole = {0, 0, static_cast<Uint16>(source->w), static_cast<Uint16>(source->h)};
    SDL_Rect origin = {0, 0, 0, 0};
    SDL_UpperBlit(source, &whole, copy, &origin);
    copy->clip_rect = source->clip_rect;
    if ((sourceFlags & SDL_SRCCOLORKEY) != 0) {
        Uint8 r = 0;
        Uint8 g = 0;
        Uint8 b = 0;
        SDL_GetRGB(key, source->format, &r, &g, &b);
        SDL_SetColorKey(copy, SDL_SRCCOLORKEY, SDL_MapRGB(copy->format, r, g, b));
        SDL_SetColorKey(source, SDL_SRCCOLORKEY, key);
    }
    return copy;
}

} // extern "C"
