// What the desktop window really shows (and, built with
// BIGTOP_HANDHELD_SCREEN, the handheld flavour's whole screen on a handheld
// larger than the console): the real flavour on the private X display, fed frames drawn by the game's renderer, and
// after every frame the window's pixels read back from the X server and compared with the canvas enlarged as the window
// promises: each canvas pixel a scale x scale square of its colour in the default palette, the picture centred, black
// around it in full screen. Every scale (one X display each) and both window
// modes; the frames change one figure, blink it back, touch the first and
// last rows and columns, and switch the whole picture.
#include "gfx/background.h"
#include "gfx/offscreen.h"
#include "gfx/render.h"
#include "platform/platform.h"
#include "rules/playfield.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

// Last: Xlib's macros (Bool, None, Status) would break the headers above.
#include <SDL_syswm.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

constexpr int canvasWidth = 320;
constexpr int canvasHeight = 240;

// The library's default 8-bit palette: 3 bits red, 3 green, 2 blue, each
// spread over 0-255 by repeating its bits.
uint32_t defaultPaletteRgb(uint8_t index)
{
    const auto spread3 = [](unsigned v) { return (v << 5) | (v << 2) | (v >> 1); };
    const unsigned r = spread3(index >> 5);
    const unsigned g = spread3((index >> 2) & 7);
    const unsigned b = (index & 3) * 0x55;
    return (r << 16) | (g << 8) | b;
}

// The private displays of the test run, one a line, largest first (the
// CTest fixture writes their names).
std::vector<std::string> testDisplays()
{
    std::vector<std::string> names;
    const char* file = std::getenv("BIGTOP_DISPLAY_FILE");
    if (file == nullptr) return names;
    std::ifstream in(file);
    std::string name;
    while (in >> name) names.push_back(name);
    return names;
}

struct Screen {
    int display; // which of the private displays
    int width;   // its size, as the fixture makes it
    int height;
    int windowed; // the enlargement a window gets there
    int full;     // and full screen
};
#ifdef BIGTOP_HANDHELD_SCREEN
// The handheld takes the whole screen from the start: the largest whole
// factor that fits, the picture centred.
const Screen screens[] = {
    {3, 640, 480, 0, 2},  // no border at all
    {5, 720, 720, 0, 2},  // borders all round
    {2, 1280, 720, 0, 3}, // borders left and right only
    {4, 400, 300, 0, 1},  // a larger screen, but not twice as large
};
constexpr bool fullFromTheStart = true;
#else
// Windows leave room for panels (nine tenths of the width, 85 % of the
// height); full screen uses all of it, and centres the picture.
const Screen screens[] = {
    {0, 1600, 1200, 4, 4},                       // borders all round
    {1, 1100, 850, 3, 3},  {2, 1280, 720, 2, 3}, // full screen: borders left and right only
    {3, 640, 480, 1, 2},                         // full screen: no border at all
    {4, 400, 300, 1, 1},
};
constexpr bool fullFromTheStart = false;
#endif

struct Shown {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> rgb;
};

class DesktopWindow : public testing::TestWithParam<std::tuple<Screen, bool>> {
  protected:
    void SetUp() override
    {
        const std::vector<std::string> displays = testDisplays();
        const Screen& screen = std::get<0>(GetParam());
        if (displays.size() <= static_cast<size_t>(screen.display))
            GTEST_SKIP() << "needs the test run's private displays (BIGTOP_DISPLAY_FILE)";
        setenv("DISPLAY", displays[screen.display].c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        ASSERT_TRUE(openOffscreenPresentation()) << SDL_GetError();
        std::memcpy(segmentTable, initialSegmentTable, sizeof segmentTable);
        if (displayStyle != Mono) toggleDisplayStyle(segmentTable);
        score = 0;
        bar = false;
        fullScreen = fullFromTheStart;
    }

    void TearDown() override
    {
        closeOffscreenPresentation();
        setenv("SDL_VIDEODRIVER", "dummy", 1);
    }

    // The window's pixels as the X server holds them.
    static Shown readWindow()
    {
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        Shown shown;
        if (SDL_GetWMInfo(&info) <= 0 || info.subsystem != SDL_SYSWM_X11) return shown;
        Display* display = info.info.x11.display;
        XSync(display, False);
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display, info.info.x11.window, &attributes) == 0) return shown;
        XImage* image = XGetImage(display, info.info.x11.window, 0, 0, static_cast<unsigned>(attributes.width),
                                  static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
        if (image == nullptr) return shown;
        shown.width = attributes.width;
        shown.height = attributes.height;
        shown.rgb.resize(static_cast<size_t>(shown.width) * shown.height);
        const bool plain = image->bits_per_pixel == 32 && image->red_mask == 0xff0000 && image->green_mask == 0xff00 &&
                           image->blue_mask == 0xff;
        for (int y = 0; y < shown.height; ++y) {
            uint32_t* out = shown.rgb.data() + static_cast<size_t>(y) * shown.width;
            if (plain) {
                std::memcpy(out, image->data + static_cast<size_t>(y) * image->bytes_per_line,
                            static_cast<size_t>(shown.width) * 4);
                for (int x = 0; x < shown.width; ++x) out[x] &= 0xffffff;
            } else {
                for (int x = 0; x < shown.width; ++x) out[x] = XGetPixel(image, x, y) & 0xffffff;
            }
        }
        XDestroyImage(image);
        return shown;
    }

    // Draws the frame of the state set up by the caller, as a frame loop
    // does, shows it, and checks the window against the canvas.
    void showAndCompare(const char* what, const std::function<void()>& after = nullptr)
    {
        drawPlayfield(segmentTable);
        drawScore(screenSurface, score, scoreX, scoreY);
        if (bar) drawVolumeBar(64); // some boxes full, some empty
        if (after) after();
        presentFrame();
        expectWindowShowsCanvas(what);
    }

    void expectWindowShowsCanvas(const char* what)
    {
        const bool full = fullScreen;
        const Screen& screen = std::get<0>(GetParam());
        const int scale = full ? screen.full : screen.windowed;
        const Shown shown = readWindow();
        const int wantW = full ? screen.width : canvasWidth * scale;
        const int wantH = full ? screen.height : canvasHeight * scale;
        ASSERT_EQ(shown.width, wantW) << what;
        ASSERT_EQ(shown.height, wantH) << what;
        const int left = (wantW - canvasWidth * scale) / 2;
        const int top = (wantH - canvasHeight * scale) / 2;
        const auto* canvas = static_cast<const uint8_t*>(screenSurface->pixels);
        int wrong = 0;
        std::string first;
        for (int y = 0; y < wantH; ++y) {
            for (int x = 0; x < wantW; ++x) {
                const int cx = x - left;
                const int cy = y - top;
                uint32_t want = 0;
                if (cx >= 0 && cy >= 0 && cx < canvasWidth * scale && cy < canvasHeight * scale) {
                    want = defaultPaletteRgb(canvas[(cy / scale) * screenSurface->pitch + cx / scale]);
                }
                const uint32_t got = shown.rgb[static_cast<size_t>(y) * wantW + x];
                if (got == want) continue;
                if (wrong++ == 0) {
                    char text[160];
                    std::snprintf(text, sizeof text, "window pixel %d,%d (canvas %d,%d) is %06x, wanted %06x", x, y,
                                  cx / scale, cy / scale, got, want);
                    first = text;
                }
            }
        }
        EXPECT_EQ(wrong, 0) << what << ": " << wrong << " window pixels wrong; the first: " << first;
    }

    int32_t score = 0;
    bool bar = false;
    bool fullScreen = false;
};

// The figure whose edge reaches furthest out, by the measure given.
int segmentWithEdge(const std::function<int(const SDL_Rect&)>& edge)
{
    int best = 0;
    for (int i = 1; i < segmentCount; ++i) {
        if (edge(segmentTable[i].screenRect) > edge(segmentTable[best].screenRect)) best = i;
    }
    return best;
}

TEST_P(DesktopWindow, ShowsEveryFrameTheRendererDrew)
{
    showAndCompare(fullFromTheStart ? "the first frame" : "the first frame, windowed");
    if (std::get<1>(GetParam())) {
        // F11, as a player presses it, between two frames.
        SDL_Event key = {};
        key.type = SDL_KEYDOWN;
        key.key.keysym.sym = SDLK_F11;
        SDL_PushEvent(&key);
        fullScreen = true;
        presentFrame();
        expectWindowShowsCanvas("the same frame, full screen");
    }

    const int middle = firstPathSegment + 10;
    segmentTable[middle].lit = 1;
    showAndCompare("one figure lit");
    segmentTable[middle].lit = 0;
    showAndCompare("the figure dark again (a blink)");
    segmentTable[middle].lit = 1;
    showAndCompare("and lit again");

    const int highest = segmentWithEdge([](const SDL_Rect& r) { return -r.y; });
    const int lowest = segmentWithEdge([](const SDL_Rect& r) { return r.y + r.h; });
    const int leftmost = segmentWithEdge([](const SDL_Rect& r) { return -r.x; });
    const int rightmost = segmentWithEdge([](const SDL_Rect& r) { return r.x + r.w; });
    for (const int edge : {highest, lowest, leftmost, rightmost}) {
        segmentTable[edge].lit = 1;
        showAndCompare("a figure at an edge of the picture lit");
        segmentTable[edge].lit = 0;
        showAndCompare("and dark again");
    }

    score = 1234;
    showAndCompare("the score changed");
    bar = true;
    showAndCompare("the volume bar up");
    bar = false;
    showAndCompare("the volume bar gone");
    showAndCompare("the same frame again");

    // A single pixel in each corner, on for one frame and off on the next.
    for (const auto& corner : {std::pair{0, 0}, std::pair{319, 0}, std::pair{0, 239}, std::pair{319, 239}}) {
        const auto setCorner = [&] {
            static_cast<uint8_t*>(screenSurface->pixels)[corner.second * screenSurface->pitch + corner.first] ^= 0xff;
        };
        showAndCompare("a corner pixel changed", setCorner);
        showAndCompare("the corner pixel back");
    }

    toggleDisplayStyle(segmentTable);
    showAndCompare("the colour style: every row changed");
    showAndCompare("the high-score page over it", [] { drawText(screenSurface, "HIGH SCORES", 39, 30); });
    showAndCompare("the page gone");
    toggleDisplayStyle(segmentTable);
    showAndCompare("back to mono");
}

#ifndef BIGTOP_HANDHELD_SCREEN
// Another client's window laid over the game's and taken away again, on a
// still page: the game hears of it itself, since sdl12-compat does not always
// say so (here it says nothing: its word is ignored), and its next frame
// shows the whole picture again, though nothing on it changed.
TEST_P(DesktopWindow, AnUncoveredWindowIsShownWholeAgain)
{
    showAndCompare("the picture before");
    SDL_EventState(SDL_VIDEOEXPOSE, SDL_IGNORE);
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    ASSERT_GT(SDL_GetWMInfo(&info), 0);
    Display* game = info.info.x11.display;
    XSync(game, False);
    Display* other = XOpenDisplay(DisplayString(game));
    ASSERT_NE(other, nullptr);
    const Window root = DefaultRootWindow(other);
    int x = 0;
    int y = 0;
    Window child = 0;
    XTranslateCoordinates(game, info.info.x11.window, root, 0, 0, &x, &y, &child);
    XWindowAttributes attributes;
    ASSERT_NE(XGetWindowAttributes(game, info.info.x11.window, &attributes), 0);
    XSetWindowAttributes set;
    set.override_redirect = True;
    set.background_pixel = 0xff0000;
    const Window cover = XCreateWindow(other, root, x, y, static_cast<unsigned>(attributes.width),
                                       static_cast<unsigned>(attributes.height), 0, CopyFromParent, InputOutput,
                                       CopyFromParent, CWOverrideRedirect | CWBackPixel, &set);
    XMapRaised(other, cover);
    XSync(other, False);
    XDestroyWindow(other, cover);
    XSync(other, False);
    XCloseDisplay(other);
    // The server has sent the exposures by now; a frame with nothing new
    // takes them in and shows the picture whole.
    presentFrame();
    SDL_EventState(SDL_VIDEOEXPOSE, SDL_ENABLE);
    expectWindowShowsCanvas("the same picture, uncovered");
}
#endif

std::string nameOf(const testing::TestParamInfo<std::tuple<Screen, bool>>& info)
{
    const Screen& screen = std::get<0>(info.param);
    return std::to_string(screen.width) + "x" + std::to_string(screen.height) +
           (fullFromTheStart          ? ""
            : std::get<1>(info.param) ? "FullScreen"
                                      : "Windowed");
}

// F11 pressed or not; the handheld has no such key.
#ifdef BIGTOP_HANDHELD_SCREEN
const bool f11Cases[] = {false};
#else
const bool f11Cases[] = {false, true};
#endif
INSTANTIATE_TEST_SUITE_P(EveryScale, DesktopWindow,
                         testing::Combine(testing::ValuesIn(screens), testing::ValuesIn(f11Cases)), nameOf);

} // namespace
