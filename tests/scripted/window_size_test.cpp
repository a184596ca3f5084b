// The window's size on a 1280 x 1024 display under a window manager
// (openbox), through the real binary: the work area and the real frame
// leave room for scale 2, and a window made scale 2 by hand is kept as
// scale 2 and opens at 2 again.
#include <gtest/gtest.h>
// (after gtest, whose names the X headers' macros would take)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "support/fixture_drive.h"
#include "support/run_shell.h"
#include "support/shell_starter.h"
#include "support/temp_folder.h"
#include "support/window_manager.h"
#include "support/xvfb_display.h"

extern char** environ;

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// The window the window manager lists for process `pid`, None before it does.
Window windowOf(Display* display, pid_t pid) {
    XSync(display, False);
    const Window root = DefaultRootWindow(display);
    for (unsigned long window : test::windowProperties(display, root, "_NET_CLIENT_LIST", XA_WINDOW))
        if (test::windowProperty(display, window, "_NET_WM_PID", XA_CARDINAL) == static_cast<unsigned long>(pid))
            return window;
    return None;
}

int widthOf(Display* display, Window window) {
    XWindowAttributes attributes{};
    return XGetWindowAttributes(display, window, &attributes) ? attributes.width : 0;
}

class ScriptedWindowSize : public ::testing::Test {
protected:
    ScriptedWindowSize() : work(test::makeTempFolder("window-size")) { test::FixtureDrive().writeTo(work / "drive"); }
    ~ScriptedWindowSize() override {
        if (display) XCloseDisplay(display);
        fs::remove_all(work);
    }
    void SetUp() override {
        if (!xvfb.available()) GTEST_SKIP() << "Xvfb cannot be started";
        if (!test::openboxInstalled()) GTEST_SKIP() << "openbox is not installed";
        display = XOpenDisplay(xvfb.name().c_str());
        ASSERT_NE(display, nullptr);
        manager = std::make_unique<test::WindowManager>();
        ASSERT_TRUE(manager->ready(display));
    }

    fs::path stateFile() const { return work / "state" / "tessarin" / "window.ini"; }
    std::string scaleKept() const {
        const std::string kept = test::readWholeFile(stateFile());
        const std::size_t at = kept.find("scale=");
        return at == std::string::npos ? "" : kept.substr(at + 6, kept.find('\n', at) - at - 6);
    }

    // Starts the program in a window and returns its process once the window
    // manager lists its window.
    pid_t start(Window& window) {
        const std::vector<std::string> arguments = {TESSARIN_BUILD_DIR "/tessarin", "--drive",
                                                    "C=" + (work / "drive").string()};
        std::vector<std::string> environment;
        for (char** entry = environ; *entry; ++entry) {
            const std::string line = *entry;
            if (!line.starts_with("XDG_STATE_HOME=") && !line.starts_with("LSAN_OPTIONS=")) environment.push_back(line);
        }
        environment.push_back("XDG_STATE_HOME=" + (work / "state").string());
        environment.push_back("SDL_AUDIODRIVER=dummy");
        environment.push_back("LSAN_OPTIONS=detect_leaks=0");
        const pid_t process = test::startProgram(arguments, environment, work, work / "stderr.txt");
        EXPECT_TRUE(test::within(30s, [&] { return (window = windowOf(display, process)) != None; }));
        return process;
    }
    void end(pid_t process) {
        kill(process, SIGTERM);
        EXPECT_EQ(test::waitForProgram(process).status, 128 + SIGTERM) << test::readWholeFile(work / "stderr.txt");
    }

    test::XvfbDisplay xvfb{"1280x1024x24"};
    Display* display = nullptr;
    std::unique_ptr<test::WindowManager> manager;
    fs::path work;
};

TEST_F(ScriptedWindowSize, ScaleTwoOnA1280By1024DisplayAndAfterAResizeByHand) {
    Window window = None;
    pid_t process = start(window);
    EXPECT_TRUE(test::within(10s, [&] { return widthOf(display, window) == 1280; })) << widthOf(display, window);
    end(process);
    EXPECT_EQ(scaleKept(), "2");
    EXPECT_EQ(test::readWholeFile(work / "stderr.txt").find("does not fit"), std::string::npos);

    // Kept at scale 1, then made scale 2 by hand.
    std::string kept = test::readWholeFile(stateFile());
    kept.replace(kept.find("scale=2"), 7, "scale=1");
    std::ofstream(stateFile(), std::ios::binary) << kept;
    process = start(window);
    ASSERT_TRUE(test::within(10s, [&] { return widthOf(display, window) == 640; })) << widthOf(display, window);
    XResizeWindow(display, window, 1280, 960);
    XSync(display, False);
    EXPECT_TRUE(test::within(10s, [&] { return widthOf(display, window) == 1280; })) << widthOf(display, window);
    end(process);
    EXPECT_EQ(scaleKept(), "2");

    process = start(window);
    EXPECT_TRUE(test::within(10s, [&] { return widthOf(display, window) == 1280; })) << widthOf(display, window);
    end(process);
    EXPECT_EQ(scaleKept(), "2");
}

}  // namespace
