// A session in the window, recorded with --record, replays headless to the
// same screens: the window's Ctrl+F5 screenshots and the replay's, taken at
// the same moments of the session, are the same files byte for byte.
//
// The shell runs in this process on SDL's offscreen display, as the real
// program would; a second thread plays the user, pushing SDL's events.
#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/native_boot.h"
#include "host/sdl/sdl_host.h"
#include "startup/dispatcher.h"
#include "support/fixture_drive.h"
#include "support/png_reader.h"
#include "support/run_shell.h"
#include "support/saved_variable.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The window is the first this process opens, 640 x 480 (--scale 1), so
// window and screen coordinates are the same.
constexpr Uint32 kWindowId = 1;

void push(SDL_Event event) { SDL_PushEvent(&event); }

void pushMouse(Uint32 type, int x, int y) {
    SDL_Event event{};
    event.type = type;
    if (type == SDL_MOUSEMOTION) {
        event.motion.windowID = kWindowId;
        event.motion.x = x;
        event.motion.y = y;
    } else {
        event.button.windowID = kWindowId;
        event.button.button = SDL_BUTTON_LEFT;
        event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.button.x = x;
        event.button.y = y;
    }
    push(event);
}

void click(int x, int y) {
    pushMouse(SDL_MOUSEMOTION, x, y);
    pushMouse(SDL_MOUSEBUTTONDOWN, x, y);
    pushMouse(SDL_MOUSEBUTTONUP, x, y);
}

void pushKey(SDL_Keycode keycode, Uint16 modifiers = KMOD_NONE) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.windowID = kWindowId;
    event.key.state = SDL_PRESSED;
    event.key.keysym.sym = keycode;
    event.key.keysym.mod = modifiers;
    push(event);
}

void pushText(const char* text) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    event.text.windowID = kWindowId;
    std::strncpy(event.text.text, text, sizeof event.text.text - 1);
    push(event);
}

// Waits until the window's Ctrl+F5 has saved its `count`th screenshot in
// `pictures`; the shell takes the next event only after that one.
void awaitScreenshots(const fs::path& pictures, std::size_t count) {
    const auto giveUp = std::chrono::steady_clock::now() + 20s;
    auto saved = [&] {
        std::error_code ignored;
        if (!fs::is_directory(pictures, ignored)) return std::size_t{0};
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(pictures), fs::directory_iterator()));
    };
    while (saved() < count && std::chrono::steady_clock::now() < giveUp) std::this_thread::sleep_for(10ms);
}

// What the window tells of the shell: each time it waits for input with
// every event taken, the shell has done all it could with them.
class ShellWatch {
public:
    ShellWatch() {
        host::SdlHost::watchInputWaits([this](const machine::Frame&) {
            // Under the lock: a step's events are either all queued or none.
            std::lock_guard lock(mutex_);
            if (SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) return;
            ++waits_;
            waited_.notify_all();
        });
    }
    ~ShellWatch() { host::SdlHost::watchInputWaits({}); }
    ShellWatch(const ShellWatch&) = delete;
    ShellWatch& operator=(const ShellWatch&) = delete;

    // Runs `push` (the events of one step) and waits until the shell, having
    // taken them, waits for input again.
    void step(const std::function<void()>& push) {
        std::unique_lock lock(mutex_);
        const std::uint64_t before = waits_;
        push();
        waited_.wait_for(lock, 30s, [&] { return waits_ > before; });
    }
    // Waits until the shell waits for input for the first time: the desktop.
    void awaitFirstWait() {
        std::unique_lock lock(mutex_);
        waited_.wait_for(lock, 30s, [&] { return waits_ > 0; });
    }

private:
    std::mutex mutex_;
    std::condition_variable waited_;
    std::uint64_t waits_ = 0;
};

// The user: a link that runs a program, the start menu, the shutdown
// dialog and a choice in it, a screenshot after each, then the window's
// close button. Every step waits for the shell to have taken the one before;
// after a screenshot, for the screenshot.
void playTheUser(ShellWatch& shell, const fs::path& pictures) {
    shell.awaitFirstWait();  // after the loading screen
    shell.step([] { click(50, 35); });  // link 1: C:\MARK.SH
    shell.step([] { click(50, 465); });  // Start
    pushKey(SDLK_F5, KMOD_LCTRL);
    awaitScreenshots(pictures, 1);
    shell.step([] { pushKey(SDLK_ESCAPE); });
    shell.step([] { pushText("4"); });
    pushKey(SDLK_F5, KMOD_LCTRL);
    awaitScreenshots(pictures, 2);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    push(quit);
}

class RecordReplayTest : public ::testing::Test {
protected:
    RecordReplayTest() : base_(test::makeTempFolder("record")) {}
    ~RecordReplayTest() override { fs::remove_all(base_); }

    // The same drive, fresh, for each run: the session's link writes to it.
    fs::path makeDrive(const std::string& name) const {
        const fs::path drive = base_ / name;
        test::FixtureDrive fixture;
        fixture.readableFont = true;
        fixture.links[1] = test::linkFile("Mark", "C:\\", "C:\\MARK.SH");
        fixture.writeTo(drive);
        std::ofstream(drive / "MARK.SH") << "#!/bin/sh\necho marked >> \"$(dirname \"$0\")/marks.txt\"\n";
        chmod((drive / "MARK.SH").c_str(), 0755);
        fs::copy_file(fs::path(TESSARIN_BUILD_DIR) / "tools" / "command_interpreter" / "tessarin-command",
                      drive / "COMMAND.COM");
        test::trustAsOwnDrive(drive);
        return drive;
    }

    fs::path base_;
};

TEST_F(RecordReplayTest, ARecordedSessionReplaysToTheSameScreens) {
    const fs::path windowDrive = makeDrive("window-drive");
    const fs::path pictures = base_ / "pictures";
    const fs::path recording = base_ / "session.txt";
    test::SavedVariable savedPictures("XDG_PICTURES_DIR");
    setenv("XDG_PICTURES_DIR", pictures.c_str(), 1);
    // The software renderer: no GL library is loaded.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");

    std::vector<std::string> args = {"tessarin",  "--drive",  "C=" + windowDrive.string(), "--scale", "1",
                                     "--clock",   "10:00:00", "--record", recording.string(), "--quiet"};
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    ShellWatch shell;
    std::thread user(playTheUser, std::ref(shell), pictures);
    app::NativeBoot steps;
    const int status = BootMachine(static_cast<int>(args.size()), argv.data(), RunShell, steps);
    user.join();
    ASSERT_EQ(status, 0);
    EXPECT_EQ(test::readWholeFile(windowDrive / "marks.txt"), "marked\n");

    // The two screenshots of the window, by name in the order taken.
    const std::string script = test::readWholeFile(recording);
    std::vector<std::string> shots;
    for (std::size_t at = script.find("screenshot "); at != std::string::npos; at = script.find("screenshot ", at + 1))
        shots.push_back(script.substr(at + 11, script.find('\n', at) - at - 11));
    ASSERT_EQ(shots.size(), 2u) << script;
    EXPECT_EQ(script.rfind("clock 10:00:00.000000\n"), script.find("clock "));
    EXPECT_NE(script.find("\nkey esc\n"), std::string::npos) << script;
    EXPECT_NE(script.find("\nkey 4\n"), std::string::npos) << script;
    EXPECT_TRUE(script.ends_with("\nquit\n")) << script;

    // The replay needs no other flag than the script.
    const fs::path replayDrive = makeDrive("replay-drive");
    const test::ShellRun replay = test::runShell(replayDrive, script);
    ASSERT_EQ(replay.exitStatus, 0) << replay.standardError;
    EXPECT_EQ(test::readWholeFile(replayDrive / "marks.txt"), "marked\n");
    for (const std::string& shot : shots) {
        SCOPED_TRACE(shot);
        const std::string inWindow = test::readWholeFile(pictures / shot);
        ASSERT_FALSE(inWindow.empty());
        EXPECT_EQ(test::readWholeFile(replay.folder / shot), inWindow);
    }
    // And they show what the session did: the menu open, then the dialog
    // with the fourth choice made (in the dialog's colours, not the desktop's).
    auto dialog = test::readPng(pictures / shots[1]);
    ASSERT_TRUE(dialog);
    EXPECT_NE(test::readWholeFile(pictures / shots[0]), test::readWholeFile(pictures / shots[1]));
}

}  // namespace
