// The window on a real X server (a private Xvfb): what it shows, read back
// from the server, is what the headless host's screenshot shows, on either
// path and after any series of changes; the arrow is the window system's
// cursor, shown and hidden as the driver's counter says, and never part of
// the picture.
#include <gtest/gtest.h>

#ifdef TESSARIN_HAVE_X11
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "host/common/screen_render.h"
#include "host/sdl/sdl_host.h"
#include "machine/machine.h"
#include "machine/vga_program_display.h"
#include "support/xvfb_display.h"

namespace {

using host::InputDelivery;
using host::PresentationChoice;

// In the sanitizer build: the OpenGL library the renderer loads keeps a few
// allocations past its unloading, where the leak checker cannot name them.
extern "C" void __lsan_disable() __attribute__((weak));
extern "C" void __lsan_enable() __attribute__((weak));
using machine::VideoMode;
using namespace std::chrono_literals;

// The window as the X server shows it, 0xRRGGBB a pixel.
struct Shot {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    std::uint32_t at(int x, int y) const {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
    }
};

int shiftOf(unsigned long mask) {
    int shift = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

Shot windowShot(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    Shot shot;
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return shot;
    Display* display = info.info.x11.display;
    const Window xWindow = info.info.x11.window;
    XSync(display, False);
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, xWindow, &attributes);
    XImage* image = XGetImage(display, xWindow, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (!image) return shot;
    shot.width = attributes.width;
    shot.height = attributes.height;
    const int red = shiftOf(image->red_mask), green = shiftOf(image->green_mask), blue = shiftOf(image->blue_mask);
    shot.pixels.reserve(static_cast<std::size_t>(shot.width) * static_cast<std::size_t>(shot.height));
    const bool direct = image->bits_per_pixel == 32;
    for (int y = 0; y < shot.height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(image->data + y * image->bytes_per_line);
        for (int x = 0; x < shot.width; ++x) {
            const unsigned long p = direct ? row[x] : XGetPixel(image, x, y);
            shot.pixels.push_back(static_cast<std::uint32_t>(((p & image->red_mask) >> red) << 16 |
                                                             ((p & image->green_mask) >> green) << 8 |
                                                             ((p & image->blue_mask) >> blue)));
        }
    }
    XDestroyImage(image);
    return shot;
}

std::uint32_t rgbAt(const host::RgbImage& image, int x, int y) {
    const std::uint8_t* p =
        &image.rgb[(static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) + static_cast<std::size_t>(x)) * 3];
    return std::uint32_t{p[0]} << 16 | std::uint32_t{p[1]} << 8 | p[2];
}

// Empty when the window shows `expected` filling the 4:3 area of the
// window, centred, black around it, each window pixel showing the screen
// pixel under its centre (as a texture drawn with nearest sampling: a whole
// scale repeats each pixel). Else the first difference.
std::string difference(const Shot& shot, const host::RgbImage& expected) {
    if (shot.pixels.empty()) return "no picture read back";
    const int scale = std::min(shot.width / 640, shot.height / 480);
    if (scale < 1) return "window smaller than the screen";
    const int left = (shot.width - 640 * scale) / 2, top = (shot.height - 480 * scale) / 2;
    const int areaWidth = 640 * scale, areaHeight = 480 * scale;
    for (int y = 0; y < shot.height; ++y) {
        for (int x = 0; x < shot.width; ++x) {
            const bool inside = x >= left && x < left + areaWidth && y >= top && y < top + areaHeight;
            std::uint32_t want = 0;
            if (inside) {
                const int sourceX = (2 * (x - left) + 1) * expected.width / (2 * areaWidth);
                const int sourceY = (2 * (y - top) + 1) * expected.height / (2 * areaHeight);
                want = rgbAt(expected, sourceX, sourceY);
            }
            if (shot.at(x, y) != want)
                return "window pixel (" + std::to_string(x) + ", " + std::to_string(y) + "): shown " +
                       std::to_string(shot.at(x, y)) + ", screenshot " + std::to_string(want);
        }
    }
    return {};
}

class SdlWindowTest : public ::testing::TestWithParam<PresentationChoice> {
protected:
    void SetUp() override {
        if (!display.available()) GTEST_SKIP() << "Xvfb cannot be started";
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        if (GetParam() == PresentationChoice::Renderer && __lsan_disable) {
            __lsan_disable();
            leaksIgnored = true;
        }
        host::SdlHostOptions options;
        options.presentation = GetParam();
        host = std::make_unique<host::SdlHost>(options);
        host->attach(machine);
        window = SDL_GetWindowFromID(host->windowId());
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override {
        host.reset();
        if (leaksIgnored) __lsan_enable();
    }

    void pumpAfterPause() {
        std::this_thread::sleep_for(20ms);
        host->pump(InputDelivery::Deliver);
    }
    // The window shows what a headless screenshot of the machine shows (its
    // first frames may still be on their way).
    void expectShown(const host::RgbImage& expected, const std::string& step) {
        std::string found;
        for (int attempt = 0; attempt < 25; ++attempt) {
            pumpAfterPause();
            found = difference(windowShot(window), expected);
            if (found.empty()) return;
        }
        ADD_FAILURE() << step << ": " << found;
    }
    void expectShowsTheScreen(const std::string& step) { expectShown(host::renderScreen(machine.frame()), step); }

    void mouse(std::uint16_t function) {
        machine::RegisterSet registers{};
        registers.ax = function;
        machine.mouse.handleInterrupt(registers);
    }
    // A motion over the screen pixel (x, y), where a real mouse would put it.
    void moveOver(int x, int y) {
        int width = 0, height = 0;
        SDL_GetWindowSize(window, &width, &height);
        const int scale = std::min(width / 640, height / 480);
        moveTo((width - 640 * scale) / 2 + x * scale + scale / 2, (height - 480 * scale) / 2 + y * scale + scale / 2);
    }
    // The X server's own pointer, so that the window system's cursor goes there too.
    void moveTo(int windowX, int windowY) {
        SDL_WarpMouseInWindow(window, windowX, windowY);
        for (int attempt = 0; attempt < 10 && !pointerAt(windowX, windowY); ++attempt) pumpAfterPause();
    }
    bool pointerAt(int windowX, int windowY) {
        int x = 0, y = 0;
        SDL_GetMouseState(&x, &y);
        return x == windowX && y == windowY;
    }

    test::XvfbDisplay display;
    machine::Machine machine;
    std::unique_ptr<host::SdlHost> host;
    SDL_Window* window = nullptr;
    bool leaksIgnored = false;
};

TEST_P(SdlWindowTest, ShowsWhatTheHeadlessScreenshotShowsAfterEveryChange) {
    machine::Vga& vga = machine.vga;
    vga.setMode(VideoMode::Graphics640x480);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) vga.setPixel(x, y, static_cast<std::uint8_t>((x / 40 + y / 30) % 16));
    vga.setPixel(0, 0, 15);
    vga.setPixel(639, 479, 14);
    expectShowsTheScreen("the whole screen");

    // Small changes of every kind, each shown before the next.
    std::mt19937 random(7);
    auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    for (int step = 0; step < 30; ++step) {
        const auto colour = static_cast<std::uint8_t>(below(16));
        if (step % 3 == 0) {
            vga.setPixel(below(640), below(480), colour);
        } else {
            const int left = below(600), top = below(440), width = 1 + below(40), height = 1 + below(40);
            std::uint8_t* pixels = vga.writablePixels();
            for (int y = top; y < top + height; ++y)
                for (int x = left; x < left + width; ++x) pixels[y * 640 + x] = colour;
            vga.markWritten({left, top, width, height});
        }
        if (step % 5 == 4) vga.setPixel(below(640), below(480), static_cast<std::uint8_t>(below(16)));
        expectShowsTheScreen("change " + std::to_string(step));
    }

    vga.setMode(VideoMode::Text80x25);
    for (int row = 0; row < 25; ++row)
        for (int column = 0; column < 80; ++column)
            vga.setCell(row, column, {static_cast<std::uint8_t>('A' + (row + column) % 26),
                                      static_cast<std::uint8_t>((row * 80 + column) % 256)});
    expectShowsTheScreen("the text mode");
    vga.setCell(24, 79, {'#', 0x4E});
    vga.scrollText();
    vga.setCell(0, 0, {'z', 0x1F});
    expectShowsTheScreen("text written and scrolled");

    vga.setMode(VideoMode::Graphics320x200);
    vga.setPixel(0, 0, 3);
    vga.setPixel(319, 199, 12);
    expectShowsTheScreen("the 320 x 200 mode");

    // A DOS program's display: 256 colours from its DAC, a DAC colour
    // changed alone, 40 columns with the cursor, and the shell's picture back.
    {
        machine::ProgramDisplay program(vga, machine.io, machine.scheduler, [this] { return machine.now(); });
        program.setMode(0x13);
        for (std::uint32_t i = 0; i < 64000; i += 3) program.write(0xA0000 + i, static_cast<std::uint8_t>(i / 3));
        expectShowsTheScreen("the 256-colour mode");
        program.writePort(0x3C8, 5);
        for (const int component : {63, 40, 0}) program.writePort(0x3C9, static_cast<std::uint8_t>(component));
        expectShowsTheScreen("a DAC colour changed");
        program.setMode(0x01);
        for (std::uint32_t i = 0; i < 40 * 25; ++i) {
            program.write(0xB8000 + 2 * i, static_cast<std::uint8_t>('a' + i % 26));
            program.write(0xB8000 + 2 * i + 1, static_cast<std::uint8_t>(i % 128));
        }
        expectShowsTheScreen("40 columns with the cursor");
    }
    expectShowsTheScreen("the shell's picture back");
}

TEST_P(SdlWindowTest, TheArrowIsTheWindowSystemsCursorAsTheDriverCountsIt) {
    machine::Vga& vga = machine.vga;
    vga.setMode(VideoMode::Graphics640x480);
    std::fill(vga.pixelsForWriting().begin(), vga.pixelsForWriting().end(), 3);
    moveOver(200, 100);
    ASSERT_EQ(machine.mouse.x(), 200);
    ASSERT_EQ(machine.mouse.y(), 100);

    // The driver starts with the pointer hidden once.
    struct Step {
        const char* name;
        std::vector<std::uint16_t> functions;  // 0 reset, 1 show, 2 hide
        bool shown;
    };
    const Step steps[] = {
        {"after a reset", {}, false},
        {"shown", {1}, true},
        {"hidden", {2}, false},
        {"shown again", {1}, true},
        {"hidden twice, shown once", {2, 2, 1}, false},
        {"shown once more", {1}, true},
        {"shown more often than hidden", {1}, true},
        {"hidden once after that", {2}, false},
        {"reset while shown", {1, 0}, false},
    };
    for (const Step& step : steps) {
        for (std::uint16_t function : step.functions) mouse(function);
        pumpAfterPause();
        EXPECT_EQ(SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE, step.shown) << step.name;
        EXPECT_EQ(host->pointerIsSystemCursor(), step.shown) << step.name;
        // The picture never holds it.
        expectShowsTheScreen(step.name);
    }

    mouse(1);
    moveOver(635, 470);  // the arrow cut off at the picture's corner
    EXPECT_TRUE(host->pointerIsSystemCursor());
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
    expectShowsTheScreen("in the corner");

    vga.setMode(VideoMode::Text80x25);
    pumpAfterPause();
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE) << "no pointer in the text mode";
}

// While a link's program runs the title names it and the pointer is the
// window system's wait cursor, also where the driver hides its arrow; once
// the shell resumes both are as before.
TEST_P(SdlWindowTest, WhileAProgramRunsTheTitleNamesItAndThePointerWaits) {
    machine::Vga& vga = machine.vga;
    vga.setMode(VideoMode::Graphics640x480);
    mouse(1);
    moveOver(200, 100);
    ASSERT_TRUE(host->pointerIsSystemCursor());
    SDL_Cursor* arrow = SDL_GetCursor();

    // Xlib keeps the cursor font it loads for the wait cursor to the end.
    if (__lsan_disable) __lsan_disable();
    host->setProgramRunning("Terminal");
    mouse(2);
    pumpAfterPause();
    EXPECT_EQ(host->title(), "Tessarin 2000 \u2014 Terminal is running; the desktop waits until it ends");
    EXPECT_TRUE(host->pointerShowsBusy());
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
    EXPECT_NE(SDL_GetCursor(), arrow);
    if (__lsan_enable) __lsan_enable();
    expectShowsTheScreen("no arrow drawn while the program runs");

    host->setProgramRunning({});
    mouse(1);
    pumpAfterPause();
    EXPECT_EQ(host->title(), "Tessarin 2000");
    EXPECT_FALSE(host->pointerShowsBusy());
    EXPECT_EQ(SDL_GetCursor(), arrow);
}

TEST_P(SdlWindowTest, OverABarTheHostDrawsTheArrowAtTheEdge) {
    machine::Vga& vga = machine.vga;
    vga.setMode(VideoMode::Graphics640x480);
    std::fill(vga.pixelsForWriting().begin(), vga.pixelsForWriting().end(), 1);
    mouse(1);
    SDL_SetWindowSize(window, 1400, 960);  // bars of 60 pixels at the sides
    pumpAfterPause();
    moveTo(20, 300);  // in the left bar: the driver has the pointer at the edge
    EXPECT_EQ(machine.mouse.x(), 0);
    EXPECT_FALSE(host->pointerIsSystemCursor());
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    host::RgbImage expected = host::renderScreen(machine.frame());
    machine::PointerView atTheEdge = machine.frame().pointer;
    atTheEdge.x = 0;
    host::drawPointer(expected, atTheEdge);
    expectShown(expected, "the arrow drawn at the picture's left edge");

    moveOver(300, 200);  // back over the picture: the window system's again
    EXPECT_TRUE(host->pointerIsSystemCursor());
    expectShowsTheScreen("the arrow gone from the picture");
}

// The names of every window below `window`.
void collectWindowNames(Display* x, Window window, std::vector<std::string>& names) {
    char* name = nullptr;
    if (XFetchName(x, window, &name) && name) {
        names.emplace_back(name);
        XFree(name);
    }
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(x, window, &root, &parent, &children, &count)) return;
    for (unsigned i = 0; i < count; ++i) collectWindowNames(x, children[i], names);
    if (children) XFree(children);
}

// The real program in a window: while a fatal failure's report waits for
// its key, the window's title says what failed and which file.
TEST(ProgramWindow, AFatalFailureNamesItsFileInTheTitle) {
    test::XvfbDisplay display;
    if (!display.available()) GTEST_SKIP() << "Xvfb is not installed";
    // A drive without its pointer file.
    char folderName[] = "/tmp/tessarin-title-XXXXXX";
    ASSERT_NE(mkdtemp(folderName), nullptr);
    const std::string folder = folderName;
    const pid_t program = fork();
    ASSERT_GE(program, 0);
    if (program == 0) {
        const std::string drive = "C=" + folder;
        execl(TESSARIN_BUILD_DIR "/tessarin", "tessarin", "--drive", drive.c_str(), "--quiet", nullptr);
        _exit(127);
    }
    Display* x = XOpenDisplay(display.name().c_str());
    ASSERT_NE(x, nullptr);
    const std::string expected = "Tessarin 2000: File not found in RunStartUp: C:\\DONT-DEL.ETE (" + folder +
                                 "/DONT-DEL.ETE)";
    bool found = false;
    std::vector<std::string> names;
    const auto giveUp = std::chrono::steady_clock::now() + 30s;
    while (!found && std::chrono::steady_clock::now() < giveUp) {
        names.clear();
        collectWindowNames(x, DefaultRootWindow(x), names);
        found = std::find(names.begin(), names.end(), expected) != names.end();
        if (!found) std::this_thread::sleep_for(50ms);
    }
    XCloseDisplay(x);
    kill(program, SIGTERM);
    int status = 0;
    waitpid(program, &status, 0);
    std::filesystem::remove_all(folder);
    std::string seen;
    for (const std::string& name : names) seen += "\"" + name + "\" ";
    EXPECT_TRUE(found) << seen;
}

INSTANTIATE_TEST_SUITE_P(Paths, SdlWindowTest,
                         ::testing::Values(PresentationChoice::WindowSurface, PresentationChoice::Renderer),
                         [](const auto& path) {
                             return path.param == PresentationChoice::Renderer ? std::string("Renderer")
                                                                               : std::string("WindowSurface");
                         });

}  // namespace
#endif
