// Starts that fail where nobody reads standard error (the program started
// from the desktop's menu), through the real binary on a private X server:
// a bad config file is also shown in a message box, every bad line of it on
// standard error; a second start on a drive in use brings the running
// shell's window to the front.
#include <gtest/gtest.h>
// (after gtest, whose names the X headers' macros would take)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>

#include <atomic>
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

// Whether a mapped window of the root's is named `title`.
bool windowNamed(Display* display, const std::string& title) {
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    bool found = false;
    XSync(display, False);
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) && children) {
        for (unsigned int i = 0; i < count && !found; ++i) {
            XWindowAttributes attributes{};
            XTextProperty name{};
            if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable &&
                XGetWMName(display, children[i], &name) && name.value)
                found = title == std::string(reinterpret_cast<const char*>(name.value), name.nitems);
            if (name.value) XFree(name.value);
        }
    }
    if (children) XFree(children);
    return found;
}

class StartFailure : public ::testing::Test {
protected:
    StartFailure() : work(test::makeTempFolder("start-failure")) { test::FixtureDrive().writeTo(work / "drive"); }
    ~StartFailure() override {
        if (display) XCloseDisplay(display);
        fs::remove_all(work);
    }

    void SetUp() override {
        if (!xvfb.available()) GTEST_SKIP() << "Xvfb cannot be started";
        display = XOpenDisplay(xvfb.name().c_str());
        ASSERT_NE(display, nullptr);
    }

    // The program in a window on drive C:, standard error into `errors`.
    pid_t start(const std::vector<std::string>& extra, const fs::path& errors) {
        std::vector<std::string> arguments = {TESSARIN_BUILD_DIR "/tessarin", "--drive",
                                              "C=" + (work / "drive").string()};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        std::vector<std::string> environment;
        for (char** entry = environ; *entry; ++entry) {
            const std::string line = *entry;
            if (!line.starts_with("XDG_CONFIG_HOME=") && !line.starts_with("XDG_STATE_HOME=") &&
                !line.starts_with("LSAN_OPTIONS="))
                environment.push_back(line);
        }
        environment.push_back("XDG_CONFIG_HOME=" + (work / "config").string());
        environment.push_back("XDG_STATE_HOME=" + (work / "state").string());
        environment.push_back("SDL_AUDIODRIVER=dummy");
        // The display libraries keep an allocation to the end.
        environment.push_back("LSAN_OPTIONS=detect_leaks=0");
        return test::startProgram(arguments, environment, work, errors);
    }

    test::XvfbDisplay xvfb{"1920x1080x24"};
    Display* display = nullptr;
    fs::path work;
};

TEST_F(StartFailure, ABadConfigFileIsShownInAMessageBoxWithEveryBadLine) {
    fs::create_directories(work / "config" / "tessarin");
    const fs::path config = work / "config" / "tessarin" / "tessarin.conf";
    std::ofstream(config) << "scale = big\nvolume = 50\ncolour = blue\n";
    const pid_t process = start({}, work / "stderr.txt");
    const bool shown = test::within(30s, [&] { return windowNamed(display, "Tessarin 2000"); });
    // The box waits for its button; the test closes it the hard way.
    kill(process, SIGKILL);
    test::waitForProgram(process);
    EXPECT_TRUE(shown) << "no message box";
    EXPECT_EQ(test::readWholeFile(work / "stderr.txt"),
              "tessarin: " + config.string() + ", line 1: --scale takes a whole number from 1 to 16\n" +
                  "tessarin: " + config.string() + ", line 3: unknown name 'colour'\n");
}

TEST_F(StartFailure, ASecondStartOnADriveInUseBringsTheRunningWindowToTheFront) {
    if (!test::openboxInstalled()) GTEST_SKIP() << "openbox is not installed";
    test::WindowManager manager;
    ASSERT_TRUE(manager.ready(display));
    const pid_t first = start({"--verbose"}, work / "first.txt");
    ASSERT_TRUE(test::within(30s, [&] {
        return test::readWholeFile(work / "first.txt").find("the picture goes through") != std::string::npos;
    })) << test::readWholeFile(work / "first.txt");

    // Another window takes the front.
    const Window root = DefaultRootWindow(display);
    const Window other = XCreateSimpleWindow(display, root, 0, 0, 200, 200, 0, 0, 0);
    XMapWindow(display, other);
    XSync(display, False);
    const auto active = [&] { return static_cast<Window>(test::windowProperty(display, root, "_NET_ACTIVE_WINDOW", XA_WINDOW)); };
    ASSERT_TRUE(test::within(10s, [&] { return active() == other; }));

    // The second start would wait in a message box were the window not found.
    std::atomic<bool> ended{false};
    const pid_t second = start({}, work / "second.txt");
    std::thread watch([&] {
        if (!test::within(60s, [&] { return ended.load(); })) kill(second, SIGKILL);
    });
    const int status = test::waitForProgram(second).status;
    ended = true;
    watch.join();
    EXPECT_EQ(status, 2);
    EXPECT_NE(test::readWholeFile(work / "second.txt")
                  .find("tessarin: the window of the running tessarin (process " + std::to_string(first) +
                        ") is brought to the front instead\n"),
              std::string::npos)
        << test::readWholeFile(work / "second.txt");
    EXPECT_TRUE(test::within(10s, [&] {
        const Window now = active();
        return now != None && now != other &&
               test::windowProperty(display, now, "_NET_WM_PID", XA_CARDINAL) == static_cast<unsigned long>(first);
    }));
    XDestroyWindow(display, other);
    XSync(display, False);
    kill(first, SIGTERM);
    EXPECT_EQ(test::waitForProgram(first).status, 128 + SIGTERM);
}

}  // namespace
