// Drives and watches a window on an X display through the XTest extension,
// for the window benchmarks:
//   window_probe wait NAME SECONDS
//       waits until a top-level window whose name starts with NAME is mapped
//   window_probe move NAME SECONDS RATE
//       moves the pointer over the window in circles, RATE moves a second
//   window_probe press NAME COUNT X Y LEFT TOP RIGHT BOTTOM
//       presses the left button at (X, Y) of the window's 640 x 480 picture
//       COUNT times and prints the median and the largest time in ms from
//       the press to the moment the picture's LEFT-TOP-RIGHT-BOTTOM rectangle
//       shows the pressed look (as it looked after a first press)
//   window_probe click NAME X Y
//       clicks the left button at (X, Y) of the window's picture
//   window_probe keys NAME COUNT
//       types the key A COUNT times and prints the median and the largest
//       time in ms from the key's press to the window's first change
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Finds a window by the start of its name, then reports it, circles the pointer over it or times
// presses on it. main opens the display, checks for XTest and passes the arguments to one command,
// whose result is the exit status: 0 when done, 1 when a window or an expected look did not
// appear, 2 for a display or usage problem. Commands get their Geometry from locate; pressCommand
// also uses Picture to turn picture coordinates into window pixels. The geometry is not read again
// once found, so the window must keep its place and size meanwhile.
struct Geometry {
    Window window = 0;
    int x = 0, y = 0, width = 0, height = 0;  // on the root window
};

// Searches depth first, because a window manager may put a program's window inside a frame of its
// own, below the root's direct children. Returns 0 when no window fits.
Window findByName(Display* display, Window under, const std::string& prefix) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, under, &root, &parent, &children, &count)) return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        char* name = nullptr;
        XWindowAttributes attributes{};
        if (XFetchName(display, children[i], &name) && name) {
            // IsViewable asks that the window and all its ancestors are mapped, so a window that
            // exists but is not yet shown does not count.
            if (std::strncmp(name, prefix.c_str(), prefix.size()) == 0 &&
                XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable)
                found = children[i];
            XFree(name);
        }
        if (!found) found = findByName(display, children[i], prefix);
    }
    if (children) XFree(children);
    return found;
}

bool locate(Display* display, const std::string& name, Geometry& geometry) {
    geometry.window = findByName(display, DefaultRootWindow(display), name);
    if (!geometry.window) return false;
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, geometry.window, &attributes);
    Window child = 0;
    // The position in the attributes is relative to the parent, which may be a frame. Translating
    // the window's own (0, 0) gives its place on the root.
    XTranslateCoordinates(display, geometry.window, DefaultRootWindow(display), 0, 0, &geometry.x, &geometry.y, &child);
    geometry.width = attributes.width;
    geometry.height = attributes.height;
    return true;
}

void movePointer(Display* display, int x, int y) {
    // Screen -1 means the screen the pointer is on. The flush sends the event now rather than
    // leaving it in Xlib's buffer.
    XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
    XFlush(display);
}

// The 640 x 480 picture scaled by whole numbers into the window, centred.
struct Picture {
    int left, top, scale;
    // Half the scale is added to aim at the middle of the enlarged pixel, not at its edge.
    int windowX(const Geometry& g, int x) const { return g.x + left + x * scale + scale / 2; }
    int windowY(const Geometry& g, int y) const { return g.y + top + y * scale + scale / 2; }
};
Picture pictureOf(const Geometry& g) {
    // A 1300 x 1000 window gives min(2, 2) = 2, so the picture is 1280 x 960 with margins of 10 at
    // the left and 20 at the top. Picture x 50 is then 10 + 100 + 1 = 111 pixels into the window.
    const int scale = std::max(1, std::min(g.width / 640, g.height / 480));
    return {(g.width - 640 * scale) / 2, (g.height - 480 * scale) / 2, scale};
}

std::vector<unsigned long> grab(Display* display, const Geometry& g, int x, int y, int width, int height) {
    XImage* image = XGetImage(display, g.window, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height),
                              AllPlanes, ZPixmap);
    std::vector<unsigned long> pixels;
    // A failed grab gives an empty list, which callers get in place of pixels.
    if (!image) return pixels;
    pixels.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column) pixels.push_back(XGetPixel(image, column, row));
    XDestroyImage(image);
    return pixels;
}

// The whole window's pixels as the server holds them, to compare.
std::string grabWindow(Display* display, const Geometry& g) {
    XImage* image = XGetImage(display, g.window, 0, 0, static_cast<unsigned>(g.width), static_cast<unsigned>(g.height),
                              AllPlanes, ZPixmap);
    if (!image) return {};
    std::string bytes(image->data, static_cast<std::size_t>(image->bytes_per_line) * static_cast<std::size_t>(image->height));
    XDestroyImage(image);
    return bytes;
}

int waitCommand(Display* display, const std::string& name, double seconds) {
    const auto until = Clock::now() + std::chrono::duration<double>(seconds);
    Geometry g;
    // The search comes before the time check, so even with SECONDS at 0 a window already there is
    // found.
    while (!locate(display, name, g)) {
        if (Clock::now() > until) {
            std::fprintf(stderr, "window_probe: no window named %s\n", name.c_str());
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::printf("%lu %dx%d+%d+%d\n", g.window, g.width, g.height, g.x, g.y);
    return 0;
}

int moveCommand(Display* display, const std::string& name, double seconds, double rate) {
    Geometry g;
    if (!locate(display, name, g)) return 1;
    const int cx = g.x + g.width / 2, cy = g.y + g.height / 2;
    // 0.35 of the shorter side keeps the circle inside the window: 168 pixels for 640 x 480.
    const double radius = std::min(g.width, g.height) * 0.35;
    const auto interval = std::chrono::duration<double>(1.0 / rate);
    const auto start = Clock::now();
    long moves = 0;
    for (auto next = start; Clock::now() - start < std::chrono::duration<double>(seconds); ++moves) {
        // One turn every two seconds.
        const double angle = static_cast<double>(moves) / rate * M_PI;
        movePointer(display, cx + static_cast<int>(radius * std::cos(angle)), cy + static_cast<int>(radius * std::sin(angle)));
        // The next time is reckoned from the last planned one, not from now, so late wake-ups do
        // not add up and slow the rate.
        next += std::chrono::duration_cast<Clock::duration>(interval);
        std::this_thread::sleep_until(next);
    }
    std::printf("%ld moves in %.2f s\n", moves, std::chrono::duration<double>(Clock::now() - start).count());
    return 0;
}

int pressCommand(Display* display, const std::string& name, int count, int x, int y, int left, int top, int right,
                 int bottom) {
    Geometry g;
    if (!locate(display, name, g)) return 1;
    const Picture p = pictureOf(g);
    // Relative to the window, as grab expects, so the window's place on the root is left out here.
    const int rx = p.left + left * p.scale, ry = p.top + top * p.scale;
    // RIGHT and BOTTOM are inside the rectangle, hence the 1: from 10 to 19 at scale 2 is 20
    // pixels.
    const int rw = (right - left + 1) * p.scale, rh = (bottom - top + 1) * p.scale;
    // The pointer goes there before the raised look is taken, so whatever its arrival changes is
    // already in that picture.
    movePointer(display, p.windowX(g, x), p.windowY(g, y));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const std::vector<unsigned long> raised = grab(display, g, rx, ry, rw, rh);

    // Grabs over and over without sleeping, so a time is only as fine as one grab takes. Returns
    // false when the seconds run out.
    auto waitFor = [&](auto condition, double seconds) {
        const auto until = Clock::now() + std::chrono::duration<double>(seconds);
        while (Clock::now() < until)
            if (condition(grab(display, g, rx, ry, rw, rh))) return true;
        return false;
    };
    auto button = [&](bool down) {
        XTestFakeButtonEvent(display, 1, down ? True : False, CurrentTime);
        XFlush(display);
    };
    // After the release the link's command runs and the desktop comes back:
    // wait for the raised look to hold for a while.
    auto release = [&] {
        button(false);
        // Ten matching grabs in a row are needed, about 30 ms apart, and one that differs starts
        // the count again. A brief raised look before the command's own screen therefore does not
        // end the wait.
        for (int steady = 0; steady < 10;) {
            if (!waitFor([&](const auto& now) { return now == raised; }, 10)) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            steady = grab(display, g, rx, ry, rw, rh) == raised ? steady + 1 : 0;
        }
        return true;
    };

    // A first press shows what the pressed look is.
    button(true);
    if (!waitFor([&](const auto& now) { return now != raised; }, 5)) {
        std::fprintf(stderr, "window_probe: the press changed nothing\n");
        return 1;
    }
    // The first difference may be a half-drawn button; the pause lets the drawing finish before
    // this picture becomes the model for the timed presses.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const std::vector<unsigned long> pressed = grab(display, g, rx, ry, rw, rh);
    if (!release()) return 1;

    std::vector<double> milliseconds;
    for (int i = 0; i < count; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        // Taken before the event is sent, so the time covers its delivery, the program's work, the
        // display and the grab that sees it.
        const auto start = Clock::now();
        button(true);
        // The whole rectangle has to equal the model, so a partly drawn button does not stop the
        // clock.
        if (!waitFor([&](const auto& now) { return now == pressed; }, 5)) {
            std::fprintf(stderr, "window_probe: press %d never showed the pressed look\n", i + 1);
            return 1;
        }
        milliseconds.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (!release()) return 1;
    }
    std::sort(milliseconds.begin(), milliseconds.end());
    // With 5 presses index 2 is the middle one; with 4 it is the upper of the two middle ones. The
    // last is the largest, as the list is sorted.
    std::printf("%.2f %.2f\n", milliseconds[milliseconds.size() / 2], milliseconds.back());
    return 0;
}

int clickCommand(Display* display, const std::string& name, int x, int y) {
    Geometry g;
    if (!locate(display, name, g)) return 1;
    const Picture p = pictureOf(g);
    movePointer(display, p.windowX(g, x), p.windowY(g, y));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    for (const Bool down : {True, False}) {
        XTestFakeButtonEvent(display, 1, down, CurrentTime);
        XFlush(display);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return 0;
}

int keysCommand(Display* display, const std::string& name, int count) {
    Geometry g;
    if (!locate(display, name, g)) return 1;
    const KeyCode key = XKeysymToKeycode(display, XK_a);
    // Without a window manager the keys go to the window under the pointer.
    movePointer(display, g.x + g.width / 2, g.y + g.height / 2);
    std::vector<double> milliseconds;
    for (int i = 0; i < count; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const std::string before = grabWindow(display, g);
        const auto start = Clock::now();
        XTestFakeKeyEvent(display, key, True, CurrentTime);
        XFlush(display);
        const auto until = start + std::chrono::seconds(5);
        bool changed = false;
        while (!changed && Clock::now() < until) changed = grabWindow(display, g) != before;
        milliseconds.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        XTestFakeKeyEvent(display, key, False, CurrentTime);
        XFlush(display);
        if (!changed) {
            std::fprintf(stderr, "window_probe: key %d changed nothing in the window\n", i + 1);
            return 1;
        }
    }
    std::sort(milliseconds.begin(), milliseconds.end());
    std::printf("%.2f %.2f\n", milliseconds[milliseconds.size() / 2], milliseconds.back());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "window_probe: cannot open the display\n");
        return 2;
    }
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor)) {
        std::fprintf(stderr, "window_probe: the display has no XTest extension\n");
        return 2;
    }
    int status = 2;
    if (command == "wait" && argc == 4) status = waitCommand(display, argv[2], std::atof(argv[3]));
    else if (command == "move" && argc == 5) status = moveCommand(display, argv[2], std::atof(argv[3]), std::atof(argv[4]));
    else if (command == "press" && argc == 10)
        status = pressCommand(display, argv[2], std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]),
                              std::atoi(argv[6]), std::atoi(argv[7]), std::atoi(argv[8]), std::atoi(argv[9]));
    else if (command == "click" && argc == 5) status = clickCommand(display, argv[2], std::atoi(argv[3]), std::atoi(argv[4]));
    else if (command == "keys" && argc == 4) status = keysCommand(display, argv[2], std::atoi(argv[3]));
    else std::fprintf(stderr, "usage: see the top of bench/window_probe.cpp\n");
    XCloseDisplay(display);
    return status;
}
