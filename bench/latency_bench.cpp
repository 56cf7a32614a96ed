// Key to picture: presses Right and Left in turn on the running game's window
// with XTest and times each, from the fake key event leaving this client to
// the moment the window's pixels (read back with XGetImage) show the catcher
// in its new lane. What it measures is the whole path a player's key takes:
// the X server, SDL's event queue, the game's rest and frame, the window's
// update, and one read-back (a few tens of microseconds).
//
//   bigtop_latency_bench WINDOW_ID [PRESSES]
//
// The game must be in a game (not attract mode) with its window focused;
// bench/latency.sh sets that up. A press whose picture also changed for
// another reason (a faller in the catcher's rows, a step) is left out and
// counted, as is one that changed nothing within 200 ms.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Area {
    int x = 0, y = 0, w = 0, h = 0;
};

// The raw bytes of an area as the server sends them: compared, never decoded.
using Pixels = std::vector<char>;

Pixels grab(Display* display, Window window, const Area& area)
{
    XImage* image = XGetImage(display, window, area.x, area.y, static_cast<unsigned>(area.w),
                              static_cast<unsigned>(area.h), AllPlanes, ZPixmap);
    if (image == nullptr) return {};
    Pixels pixels(image->data, image->data + static_cast<size_t>(image->bytes_per_line) * image->height);
    XDestroyImage(image);
    return pixels;
}

void key(Display* display, KeyCode code, bool down)
{
    XTestFakeKeyEvent(display, code, down ? True : False, CurrentTime);
    XFlush(display);
}

void pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// The smallest rectangle holding every pixel that differs between two grabs
// of the whole window (32-bit pixels, rows padded to bytes_per_line), with a
// margin.
Area changedArea(const Pixels& a, const Pixels& b, int width, int height)
{
    const size_t stride = height > 0 ? a.size() / static_cast<size_t>(height) : 0;
    int left = width, right = -1, top = height, bottom = -1;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const size_t i = static_cast<size_t>(y) * stride + 4 * static_cast<size_t>(x);
            if (std::equal(a.begin() + static_cast<long>(i), a.begin() + static_cast<long>(i) + 4,
                           b.begin() + static_cast<long>(i)))
                continue;
            left = std::min(left, x), right = std::max(right, x);
            top = std::min(top, y), bottom = std::max(bottom, y);
        }
    }
    Area area;
    if (right < 0) return area;
    area.x = std::max(0, left - 2);
    area.y = std::max(0, top - 2);
    area.w = std::min(width, right + 3) - area.x;
    area.h = std::min(height, bottom + 3) - area.y;
    return area;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: bigtop_latency_bench WINDOW_ID [PRESSES]\n");
        return 2;
    }
    const auto window = static_cast<Window>(std::strtoul(argv[1], nullptr, 0));
    const int presses = argc > 2 ? std::atoi(argv[2]) : 100;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "latency: cannot open the display\n");
        return 1;
    }
    int event, error, major, minor;
    if (!XTestQueryExtension(display, &event, &error, &major, &minor)) {
        std::fprintf(stderr, "latency: the X server has no XTest\n");
        return 77;
    }
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, window, &attributes) == 0) {
        std::fprintf(stderr, "latency: no window %s\n", argv[1]);
        return 1;
    }
    if (attributes.depth != 24 && attributes.depth != 32) {
        std::fprintf(stderr, "latency: the window is %d bits deep; this reads 32-bit pixels\n", attributes.depth);
        return 1;
    }
    const Area whole{0, 0, attributes.width, attributes.height};
    KeyCode keys[2] = {XKeysymToKeycode(display, XK_Left), XKeysymToKeycode(display, XK_Right)};

    // Find the catcher's rows: one press each way, and what changed.
    Area band;
    int towards = 1; // the next press: 0 Left, 1 Right
    Pixels lane[2];  // the band with the catcher where Left and Right leave it
    for (int attempt = 0; attempt < 4 && band.w == 0; ++attempt) {
        const Pixels before = grab(display, window, whole);
        key(display, keys[towards], true);
        pause(60);
        key(display, keys[towards], false);
        pause(60);
        band = changedArea(before, grab(display, window, whole), whole.w, whole.h);
        if (band.w != 0) {
            lane[towards] = grab(display, window, band);
            key(display, keys[towards ^ 1], true);
            pause(60);
            key(display, keys[towards ^ 1], false);
            pause(60);
            lane[towards ^ 1] = grab(display, window, band);
        } else {
            towards ^= 1; // at the edge already: the other way
        }
    }
    if (band.w == 0 || lane[0] == lane[1]) {
        std::fprintf(stderr, "latency: the catcher did not move; is a game running in a focused window?\n");
        return 1;
    }
    // The catcher now stands where the second calibration press left it, so
    // the first timed press goes the way the first one did.

    std::vector<double> late;
    int busy = 0, unclear = 0, unmoved = 0;
    for (int press = 0; press < presses; ++press) {
        const Pixels before = grab(display, window, band);
        if (before != lane[towards ^ 1]) {
            // something else is in the catcher's rows: try again shortly
            ++busy;
            pause(25);
            continue;
        }
        const auto sent = Clock::now();
        key(display, keys[towards], true);
        Pixels after;
        Clock::time_point seen;
        do {
            after = grab(display, window, band);
            seen = Clock::now();
        } while (after == before && seen - sent < std::chrono::milliseconds(200));
        key(display, keys[towards], false);
        if (after == before) {
            ++unmoved;
        } else if (after != lane[towards]) {
            ++unclear;
        } else {
            late.push_back(std::chrono::duration<double, std::milli>(seen - sent).count());
        }
        if (after != before) towards ^= 1;
        pause(20 + press % 13); // not in step with the game's own beat
    }
    XCloseDisplay(display);
    if (late.empty()) {
        std::fprintf(stderr, "latency: no press could be timed (%d busy, %d changed more, %d unmoved)\n", busy, unclear,
                     unmoved);
        return 1;
    }
    std::sort(late.begin(), late.end());
    const auto at = [&](double q) { return late[std::min(late.size() - 1, static_cast<size_t>(q * late.size()))]; };
    std::printf("latency: key to picture over %zu presses: median %.2f ms, 90th percentile %.2f ms, "
                "99th percentile %.2f ms, max %.2f ms (goal 2 ms)\n",
                late.size(), at(0.5), at(0.9), at(0.99), late.back());
    std::printf("latency: left out: %d with other things in the catcher's rows, %d that changed more, "
                "%d that changed nothing in 200 ms\n",
                busy, unclear, unmoved);
    return 0;
}
