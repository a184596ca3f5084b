// Where the window opens and how it goes fullscreen, on a private X server
// with and without a window manager: the default scale is the largest that
// fits the screen, a larger --scale is reduced to it, and F11 / Alt+Enter
// cover the screen with the picture at the largest whole scale, centred,
// the pointer mapped to the exact screen pixel, and give back the window's
// earlier size and place.
#include <gtest/gtest.h>

#ifdef TESSARIN_HAVE_X11
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "host/common/screen_render.h"
#include "host/sdl/sdl_host.h"
#include "machine/machine.h"
#include "support/hang_watch.h"
#include "support/window_manager.h"
#include "support/xvfb_display.h"

namespace {

using host::InputDelivery;
using namespace std::chrono_literals;


std::uint32_t rgbAt(const host::RgbImage& image, int x, int y) {
    const std::uint8_t* p =
        &image.rgb[(static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) + static_cast<std::size_t>(x)) *
                   3];
    return std::uint32_t{p[0]} << 16 | std::uint32_t{p[1]} << 8 | p[2];
}

// Empty when the root window shows `expected` at `scale` with its corner at
// (left, top) and black everywhere else; else the first difference.
std::string rootDifference(Display* display, const host::RgbImage& expected, int left, int top, int scale) {
    const Window root = DefaultRootWindow(display);
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, root, &attributes);
    XImage* image = XGetImage(display, root, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (!image) return "no picture read back";
    std::string found;
    for (int y = 0; y < attributes.height && found.empty(); ++y) {
        for (int x = 0; x < attributes.width; ++x) {
            const bool inside = x >= left && x < left + 640 * scale && y >= top && y < top + 480 * scale;
            const std::uint32_t want = inside ? rgbAt(expected, (x - left) / scale, (y - top) / scale) : 0;
            const auto shown = static_cast<std::uint32_t>(XGetPixel(image, x, y) & 0xFFFFFF);
            if (shown != want) {
                found = "root pixel (" + std::to_string(x) + ", " + std::to_string(y) + "): shown " +
                        std::to_string(shown) + ", expected " + std::to_string(want);
                break;
            }
        }
    }
    XDestroyImage(image);
    return found;
}

class SdlWindowPlaceTest : public ::testing::Test {
protected:
    void open(const std::string& screen, host::SdlHostOptions options = {}) {
        test::hangStep("starting Xvfb " + screen);
        display = std::make_unique<test::XvfbDisplay>(screen);
        if (!display->available()) GTEST_SKIP() << "Xvfb cannot be started";
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        x = XOpenDisplay(display->name().c_str());
        ASSERT_NE(x, nullptr);
        if (withWindowManager) {
            if (!test::openboxInstalled()) GTEST_SKIP() << "openbox is not installed";
            test::hangStep("starting openbox");
            manager = std::make_unique<test::WindowManager>();
            ASSERT_TRUE(manager->ready(x)) << "openbox did not start";
        }
        test::hangStep("opening the window");
        options.presentation = host::PresentationChoice::WindowSurface;
        host = std::make_unique<host::SdlHost>(options);
        host->attach(machine);
        window = SDL_GetWindowFromID(host->windowId());
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override {
        host.reset();
        manager.reset();
        if (x) XCloseDisplay(x);
        x = nullptr;
        window = nullptr;
        display.reset();
    }

    // Pumps until `done` holds (the window system answers in its own time).
    bool pumpUntil(const std::function<bool()>& done) {
        for (int attempt = 0; attempt < 150; ++attempt) {
            std::this_thread::sleep_for(20ms);
            host->pump(InputDelivery::Deliver);
            XSync(x, False);
            if (done()) return true;
        }
        return false;
    }
    void pushKey(SDL_Keycode keycode, Uint16 modifiers) {
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.windowID = host->windowId();
        event.key.state = SDL_PRESSED;
        event.key.keysym.sym = keycode;
        event.key.keysym.mod = modifiers;
        ASSERT_EQ(SDL_PushEvent(&event), 1);
    }
    // The X window's own place and size, as the server has them.
    SDL_Rect serverGeometry() {
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        SDL_GetWindowWMInfo(window, &info);
        XWindowAttributes attributes{};
        XGetWindowAttributes(x, info.info.x11.window, &attributes);
        int rootX = 0, rootY = 0;
        Window child = 0;
        XTranslateCoordinates(x, info.info.x11.window, DefaultRootWindow(x), 0, 0, &rootX, &rootY, &child);
        return {rootX, rootY, attributes.width, attributes.height};
    }
    // The driver's pointer once the X pointer is at (rootX, rootY).
    std::pair<int, int> pointerAt(int rootX, int rootY) {
        XWarpPointer(x, None, DefaultRootWindow(x), 0, 0, 0, 0, rootX, rootY);
        XSync(x, False);
        int lastX = -1, lastY = -1;
        pumpUntil([&] {
            int windowX = 0, windowY = 0;
            SDL_GetMouseState(&windowX, &windowY);
            const bool settled = windowX == lastX && windowY == lastY;
            lastX = windowX;
            lastY = windowY;
            return settled && SDL_GetMouseFocus() == window;
        });
        return {machine.mouse.x(), machine.mouse.y()};
    }

    bool withWindowManager = false;
    std::unique_ptr<test::XvfbDisplay> display;
    Display* x = nullptr;
    std::unique_ptr<test::WindowManager> manager;
    machine::Machine machine;
    std::unique_ptr<host::SdlHost> host;
    SDL_Window* window = nullptr;
};

TEST_F(SdlWindowPlaceTest, TheScaleIsTheLargestThatFitsTheScreen) {
    struct Case {
        const char* screen;
        int askedScale;
        int width;  // of the window that opens
    };
    // Room is left for a window manager's title bar and borders.
    for (const Case& c : {Case{"800x600x24", 0, 640}, Case{"1920x1080x24", 0, 1280}, Case{"2600x2000x24", 0, 2560},
                          Case{"1920x1080x24", 3, 1280}, Case{"1920x1080x24", 1, 640}}) {
        SCOPED_TRACE(std::string(c.screen) + " scale " + std::to_string(c.askedScale));
        host::SdlHostOptions options;
        options.scale = c.askedScale;
        testing::internal::CaptureStderr();
        open(c.screen, options);
        const std::string said = testing::internal::GetCapturedStderr();
        if (IsSkipped()) return;
        // Only a scale that was reduced is said.
        const bool reduced = c.askedScale > c.width / 640;
        EXPECT_EQ(
            said.find("tessarin: a window of scale 3 does not fit the display; scale 2 does\n") != std::string::npos,
            reduced)
            << said;
        int width = 0, height = 0;
        SDL_GetWindowSize(window, &width, &height);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.width * 3 / 4);
        TearDown();
    }
}

class SdlFullscreenTest : public SdlWindowPlaceTest, public ::testing::WithParamInterface<bool> {};

TEST_P(SdlFullscreenTest, F11AndAltEnterCoverTheScreenAndGiveTheWindowBack) {
    withWindowManager = GetParam();
    open("1280x1024x24");
    if (IsSkipped()) return;
    machine::Vga& vga = machine.vga;
    vga.setMode(machine::VideoMode::Graphics640x480);
    std::uint8_t* pixels = vga.writablePixels();
    for (int y = 0; y < 480; ++y)
        for (int column = 0; column < 640; ++column)
            pixels[y * 640 + column] = static_cast<std::uint8_t>((column / 40 + y / 30) % 16);
    // A button from (100, 50) to (199, 89).
    for (int y = 50; y < 90; ++y)
        for (int column = 100; column < 200; ++column) pixels[y * 640 + column] = 7;
    vga.markWritten({0, 0, 640, 480});
    const host::RgbImage expected = host::renderScreen(machine.frame());

    // Scale 2: the picture is as wide as the display, its thin side borders beyond.
    ASSERT_TRUE(pumpUntil([&] { return serverGeometry().w == 1280; }));
    const SDL_Rect before = serverGeometry();

    test::hangStep("F11");
    pushKey(SDLK_F11, KMOD_NONE);
    // 1280 x 1024 holds the picture twice over: 1280 x 960, 32 rows of black above and below.
    std::string difference;
    EXPECT_TRUE(pumpUntil([&] { return (difference = rootDifference(x, expected, 0, 32, 2)).empty(); })) << difference;
    const SDL_Rect covering = serverGeometry();
    EXPECT_EQ(covering.w, 1280);
    EXPECT_EQ(covering.h, 1024);

    // The button's corner pixels in device pixels, and the pixel beyond.
    EXPECT_EQ(pointerAt(200, 132), std::make_pair(100, 50));
    EXPECT_EQ(pointerAt(201, 133), std::make_pair(100, 50));
    EXPECT_EQ(pointerAt(399, 211), std::make_pair(199, 89));
    EXPECT_EQ(pointerAt(400, 212), std::make_pair(200, 90));

    test::hangStep("Alt+Enter");
    pushKey(SDLK_RETURN, KMOD_LALT);
    EXPECT_TRUE(pumpUntil([&] {
        const SDL_Rect now = serverGeometry();
        return now.x == before.x && now.y == before.y && now.w == before.w && now.h == before.h;
    })) << "the window is at "
        << serverGeometry().x << ", " << serverGeometry().y << ", " << serverGeometry().w << " x " << serverGeometry().h
        << ", was at " << before.x << ", " << before.y;
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, SdlFullscreenTest, ::testing::Values(false, true), [](const auto& manager) {
    return manager.param ? std::string("Openbox") : std::string("None");
});

}  // namespace
#endif
