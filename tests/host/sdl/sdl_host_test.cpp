#include "host/sdl/sdl_host.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "host/sdl/sdl_audio.h"
#include "machine/machine.h"
#include "support/saved_variable.h"

namespace {

using host::InputDelivery;
using machine::kNanosecondsPerSecond;
using namespace std::chrono_literals;

constexpr machine::Nanoseconds kMillisecond = 1'000'000;

// SDL's offscreen display with the software renderer drawing straight into
// the window surface (no GL library is loaded, and a test can read back the
// picture). Environment set by the caller wins.
void useOffscreenDisplay() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
}

class SdlHostTest : public ::testing::Test {
protected:
    SdlHostTest() {
        useOffscreenDisplay();
        host.attach(machine);
        window = SDL_GetWindowFromID(host.windowId());
        int height = 0;
        SDL_GetWindowSize(window, &windowWidth, &height);
    }

    // Window coordinates of a point of the 640 x 480 screen, the window
    // showing it at a whole scale from its corner.
    int toWindow(int screen) const { return screen * windowWidth / 640; }

    void push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }
    void pushKeyDown(SDL_Keycode keycode, Uint16 modifiers = KMOD_NONE) {
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.windowID = host.windowId();
        event.key.state = SDL_PRESSED;
        event.key.keysym.sym = keycode;
        event.key.keysym.mod = modifiers;
        push(event);
    }
    void pushText(const char* utf8) {
        SDL_Event event{};
        event.type = SDL_TEXTINPUT;
        event.text.windowID = host.windowId();
        std::strncpy(event.text.text, utf8, sizeof event.text.text - 1);
        push(event);
    }
    // Positions in screen coordinates, placed in the window as a real mouse
    // would report them.
    void pushMotion(int x, int y) {
        SDL_Event event{};
        event.type = SDL_MOUSEMOTION;
        event.motion.windowID = host.windowId();
        event.motion.x = toWindow(x);
        event.motion.y = toWindow(y);
        push(event);
    }
    void pushButton(Uint8 button, bool down, int x, int y) {
        SDL_Event event{};
        event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        event.button.windowID = host.windowId();
        event.button.button = button;
        event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        event.button.x = toWindow(x);
        event.button.y = toWindow(y);
        push(event);
    }
    void pushQuit() {
        SDL_Event event{};
        event.type = SDL_QUIT;
        push(event);
    }

    // A pump that is sure to look at the events: pumps are spaced by a few
    // milliseconds, and frames by a sixtieth of a second.
    void pumpAfterPause(InputDelivery delivery) {
        std::this_thread::sleep_for(20ms);
        host.pump(delivery);
    }

    std::vector<machine::Key> takeKeys() {
        std::vector<machine::Key> keys;
        while (!machine.keyboard.empty()) keys.push_back(machine.keyboard.take());
        return keys;
    }

    // The colour the window shows at a point of the 640 x 480 screen, as 0xRRGGBB.
    Uint32 shownAt(int x, int y) {
        SDL_Surface* surface = SDL_GetWindowSurface(window);
        EXPECT_NE(surface, nullptr);
        EXPECT_EQ(surface->format->BytesPerPixel, 4);
        const int half = toWindow(1) / 2;
        const auto* row = static_cast<const Uint8*>(surface->pixels) + (toWindow(y) + half) * surface->pitch;
        Uint32 pixel = 0;
        std::memcpy(&pixel, row + (toWindow(x) + half) * 4, 4);
        Uint8 r = 0, g = 0, b = 0;
        SDL_GetRGB(pixel, surface->format, &r, &g, &b);
        return Uint32{r} << 16 | Uint32{g} << 8 | b;
    }

    machine::Machine machine;
    host::SdlHost host;
    SDL_Window* window = nullptr;
    int windowWidth = 640;
    Uint32 windowIdForTimer = host.windowId();
};

TEST_F(SdlHostTest, KeysAndTextReachTheBufferOnceEach) {
    pushKeyDown(SDLK_ESCAPE);
    pushText("\xC3\xA9");  // é
    pushKeyDown(SDLK_F1);
    pushKeyDown(SDLK_c, KMOD_LCTRL);
    // A letter comes as its key and its text: one key in the buffer.
    pushKeyDown(SDLK_g);
    pushText("g");
    // Some systems send Alt+letter as text too; it is the Alt key only.
    pushKeyDown(SDLK_x, KMOD_LALT);
    pushText("x");
    pushKeyDown(SDLK_LSHIFT, KMOD_LSHIFT);
    pushText("\xE2\x82\xAC");  // € has no code: dropped
    pumpAfterPause(InputDelivery::Deliver);

    std::vector<machine::Key> keys = takeKeys();
    ASSERT_EQ(keys.size(), 6u);
    EXPECT_EQ(keys[0].character, 27);
    EXPECT_EQ(keys[1].character, 0x82);
    EXPECT_EQ(keys[2].character, 0);
    EXPECT_EQ(keys[2].scanCode, 0x3B);
    EXPECT_EQ(keys[3].character, 3);
    EXPECT_EQ(keys[4].character, 'g');
    EXPECT_EQ(keys[5].character, 0);
    EXPECT_EQ(keys[5].scanCode, 0x2D);
}

TEST_F(SdlHostTest, CtrlPauseIsCtrlBreakNotAKey) {
    pushKeyDown(SDLK_PAUSE, KMOD_LCTRL);
    pumpAfterPause(InputDelivery::Deliver);
    EXPECT_TRUE(machine.keyboard.takeCtrlBreak());
    EXPECT_TRUE(machine.keyboard.empty());
}

// The window's own keys act on the window and reach the PC not at all,
// also while it is paused; the title says what they did.
TEST_F(SdlHostTest, TheWindowsKeysStayWithTheWindow) {
    EXPECT_EQ(host.title(), "Tessarin 2000");
    pushKeyDown(SDLK_F8, KMOD_LCTRL);
    pushKeyDown(SDLK_F8, KMOD_LCTRL);
    pumpAfterPause(InputDelivery::Deliver);
    EXPECT_EQ(host.effectiveVolume(), 80);
    EXPECT_EQ(host.title(), "Tessarin 2000 - volume 80%");
    pushKeyDown(SDLK_F7, KMOD_LCTRL);
    pumpAfterPause(InputDelivery::Deliver);
    EXPECT_EQ(host.effectiveVolume(), 0);
    EXPECT_EQ(host.title(), "Tessarin 2000 - sound off");
    pushKeyDown(SDLK_F9, KMOD_RCTRL);  // unmutes, a step louder
    pumpAfterPause(InputDelivery::Deliver);
    EXPECT_EQ(host.effectiveVolume(), 90);

    // Paused, resumed: what was typed meanwhile is not the PC's.
    pushKeyDown(SDLK_PAUSE, KMOD_LALT);
    pushKeyDown(SDLK_ESCAPE);
    pushText("x");
    pushKeyDown(SDLK_PAUSE, KMOD_LALT);
    pumpAfterPause(InputDelivery::Deliver);
    EXPECT_FALSE(host.paused());
    EXPECT_TRUE(takeKeys().empty());
    EXPECT_FALSE(machine.keyboard.takeCtrlBreak());

    host.setTitleNotice("File not found");
    EXPECT_EQ(host.title(), "Tessarin 2000: File not found - volume 90%") << "the notice stays on top for a moment";
}

// Ctrl+F5: the title says for a few seconds where the screenshot went, or
// why it could not be saved.
TEST_F(SdlHostTest, TheScreenshotKeySaysInTheTitleWhereThePictureWent) {
    char pattern[] = "/tmp/sdl-screenshot-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::filesystem::path folder = pattern;
    std::ofstream(folder / "a-file") << "not a folder";
    struct Case {
        const char* name;
        std::filesystem::path pictures;
        std::string said;  // the title after the program's name
    };
    const Case cases[] = {
        {"saved", folder / "shots", "screenshot saved to " + (folder / "shots").string() + "/tessarin-"},
        {"no folder can be made", folder / "a-file" / "shots",
         "cannot make the folder " + (folder / "a-file" / "shots").string() + ": "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const test::SavedVariable pictures("XDG_PICTURES_DIR", c.pictures.string());
        pushKeyDown(SDLK_F5, KMOD_LCTRL);
        pumpAfterPause(InputDelivery::Deliver);
        EXPECT_EQ(host.title().rfind("Tessarin 2000 - " + c.said, 0), 0u) << host.title();
        EXPECT_TRUE(takeKeys().empty());
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder / "shots"), {}), 1);
    // The notice goes after a few seconds; the host's clock is real time.
    host.waitUntil(host.now() + 6 * kNanosecondsPerSecond, InputDelivery::Discard);
    EXPECT_EQ(host.title(), "Tessarin 2000");
    std::filesystem::remove_all(folder);
}

// Paused, the PC's clock stands still: machine time leaves the pause out.
TEST_F(SdlHostTest, APauseStopsTheClock) {
    pushKeyDown(SDLK_PAUSE, KMOD_LALT);
    // The key that resumes comes 300 ms later, while the host holds the PC.
    SDL_InitSubSystem(SDL_INIT_TIMER);
    const auto realBefore = std::chrono::steady_clock::now();
    const machine::Nanoseconds before = host.now();
    const SDL_TimerID timer = SDL_AddTimer(
        300,
        [](Uint32, void* param) -> Uint32 {
            SDL_Event event{};
            event.type = SDL_KEYDOWN;
            event.key.windowID = *static_cast<Uint32*>(param);
            event.key.state = SDL_PRESSED;
            event.key.keysym.sym = SDLK_PAUSE;
            event.key.keysym.mod = KMOD_LALT;
            SDL_PushEvent(&event);
            return 0;
        },
        &windowIdForTimer);
    ASSERT_NE(timer, 0);
    pumpAfterPause(InputDelivery::Deliver);
    const machine::Nanoseconds after = host.now();
    const auto realElapsed = std::chrono::steady_clock::now() - realBefore;
    EXPECT_FALSE(host.paused());
    // The timer counts whole milliseconds.
    EXPECT_GE(realElapsed, 290ms);
    EXPECT_LT(after - before, static_cast<machine::Nanoseconds>(
                                  std::chrono::duration_cast<std::chrono::nanoseconds>(realElapsed - 200ms).count()));
    SDL_QuitSubSystem(SDL_INIT_TIMER);
}

TEST_F(SdlHostTest, MouseReachesTheDriverClamped) {
    pushMotion(100, 200);
    pumpAfterPause(InputDelivery::Deliver);
    EXPECT_EQ(machine.mouse.x(), 100);
    EXPECT_EQ(machine.mouse.y(), 200);

    struct Step {
        Uint8 button;
        bool down;
        std::uint16_t buttons;
    };
    const Step steps[] = {
        {SDL_BUTTON_LEFT, true, 1},
        {SDL_BUTTON_RIGHT, true, 3},
        {SDL_BUTTON_MIDDLE, true, 3},
        {SDL_BUTTON_LEFT, false, 2},
        {SDL_BUTTON_RIGHT, false, 0},
    };
    for (const Step& step : steps) {
        pushButton(step.button, step.down, 300, 400);
        pumpAfterPause(InputDelivery::Deliver);
        EXPECT_EQ(machine.mouse.buttons(), step.buttons) << "button " << int(step.button) << " down " << step.down;
        EXPECT_EQ(machine.mouse.x(), 300);
        EXPECT_EQ(machine.mouse.y(), 400);
    }

    // Outside the window while a button is held (the system keeps sending).
    pushMotion(700, -30);
    pumpAfterPause(InputDelivery::Deliver);
    EXPECT_EQ(machine.mouse.x(), 639);
    EXPECT_EQ(machine.mouse.y(), 0);
}

// A press and its release that arrive in one batch of events are both
// reported to a program reading the driver, each where it was made.
TEST_F(SdlHostTest, AQuickClickReachesTheDriverAsAPressAndARelease) {
    // The statuses the driver reports to the next reads, each change taken
    // after one read.
    auto reported = [this] {
        std::vector<std::vector<int>> statuses;
        for (int i = 0; i < 100; ++i) {
            machine::RegisterSet r;
            r.ax = 3;
            machine.interrupts.invoke(machine::MouseDriver::kVector, r);
            machine.mouse.takeReportedChange();
            std::vector<int> status{r.bx, r.cx, r.dx};
            if (statuses.empty() || statuses.back() != status) statuses.push_back(status);
        }
        return statuses;
    };
    reported();
    pushMotion(40, 440);
    pushButton(SDL_BUTTON_LEFT, true, 40, 440);
    pushButton(SDL_BUTTON_LEFT, false, 40, 440);
    pushButton(SDL_BUTTON_RIGHT, true, 200, 100);
    pushButton(SDL_BUTTON_RIGHT, false, 200, 100);
    pushMotion(300, 300);
    pumpAfterPause(InputDelivery::Deliver);
    EXPECT_EQ(reported(), (std::vector<std::vector<int>>{{1, 40, 440}, {0, 40, 440}, {2, 200, 100}, {0, 200, 100},
                                                         {0, 300, 300}}));

    // The same when the events come while the host waits for input.
    pushButton(SDL_BUTTON_LEFT, true, 10, 20);
    pushButton(SDL_BUTTON_LEFT, false, 10, 20);
    host.waitUntil(host.now() + kNanosecondsPerSecond, InputDelivery::Deliver);
    pumpAfterPause(InputDelivery::Deliver);
    EXPECT_EQ(reported(), (std::vector<std::vector<int>>{{1, 10, 20}, {0, 10, 20}}));
}

TEST_F(SdlHostTest, LetterboxedWindowMapsOntoTheScreen) {
    // Wider than 4:3: the picture is centred with bars at the sides.
    SDL_SetWindowSize(window, 800, 480);
    pumpAfterPause(InputDelivery::Deliver);
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.windowID = host.windowId();
    event.motion.x = 180;
    event.motion.y = 50;
    push(event);
    pumpAfterPause(InputDelivery::Deliver);
    EXPECT_EQ(machine.mouse.x(), 100);
    EXPECT_EQ(machine.mouse.y(), 50);

    event.motion.x = 20;  // in the left bar
    push(event);
    pumpAfterPause(InputDelivery::Deliver);
    EXPECT_EQ(machine.mouse.x(), 0);
}

TEST_F(SdlHostTest, ClosingTheWindowRequestsQuit) {
    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.windowID = host.windowId();
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    push(close);
    pumpAfterPause(InputDelivery::Deliver);
    EXPECT_TRUE(machine.quitRequested());

    machine.clearQuitRequest();
    pushQuit();
    pumpAfterPause(InputDelivery::Deliver);
    EXPECT_TRUE(machine.quitRequested());

    // A signal that ends programs is taken as the same request.
    machine.clearQuitRequest();
    ASSERT_EQ(raise(SIGTERM), 0);
    EXPECT_EQ(host::endSignal(), SIGTERM);
    host.waitUntil(host.now() + kNanosecondsPerSecond, InputDelivery::Discard);
    EXPECT_TRUE(machine.quitRequested());
}

TEST_F(SdlHostTest, DiscardDropsInputButKeepsQuit) {
    pushKeyDown(SDLK_ESCAPE);
    pushText("a");
    pushKeyDown(SDLK_PAUSE, KMOD_LCTRL);
    pushMotion(10, 20);
    pushButton(SDL_BUTTON_LEFT, true, 10, 20);
    pushButton(SDL_BUTTON_LEFT, false, 10, 20);
    pushQuit();
    pumpAfterPause(InputDelivery::Discard);
    EXPECT_TRUE(machine.keyboard.empty());
    EXPECT_FALSE(machine.keyboard.takeCtrlBreak());
    EXPECT_EQ(machine.mouse.x(), 320);
    EXPECT_TRUE(machine.quitRequested());

    // The dropped keys are gone for good; the driver learns where the mouse
    // went, with the buttons as they are now.
    pumpAfterPause(InputDelivery::Deliver);
    EXPECT_TRUE(machine.keyboard.empty());
    EXPECT_EQ(machine.mouse.x(), 10);
    EXPECT_EQ(machine.mouse.y(), 20);
    EXPECT_EQ(machine.mouse.buttons(), 0);
}

TEST_F(SdlHostTest, WaitUntilReturnsAtTheDeadline) {
    for (InputDelivery delivery : {InputDelivery::Deliver, InputDelivery::Discard}) {
        const machine::Nanoseconds deadline = host.now() + 50 * kMillisecond;
        host.waitUntil(deadline, delivery);
        EXPECT_GE(host.now(), deadline);
        EXPECT_LT(host.now(), deadline + 2 * kNanosecondsPerSecond);
    }
    // A quit asked for earlier does not turn the wait into a spin.
    machine.requestQuit();
    const machine::Nanoseconds deadline = host.now() + 30 * kMillisecond;
    host.waitUntil(deadline, InputDelivery::Deliver);
    EXPECT_GE(host.now(), deadline);
}

TEST_F(SdlHostTest, WaitUntilReturnsEarlyOnInput) {
    const machine::Nanoseconds start = host.now();
    std::thread typist([this] {
        std::this_thread::sleep_for(50ms);
        pushKeyDown(SDLK_RETURN);
    });
    host.waitUntil(start + 20 * kNanosecondsPerSecond, InputDelivery::Deliver);
    typist.join();
    EXPECT_LT(host.now(), start + 10 * kNanosecondsPerSecond);
    ASSERT_FALSE(machine.keyboard.empty());
    EXPECT_EQ(machine.keyboard.take().character, 13);

    std::thread mover([this] {
        std::this_thread::sleep_for(50ms);
        pushMotion(5, 6);
    });
    host.waitUntil(machine::kNever, InputDelivery::Deliver);
    mover.join();
    EXPECT_EQ(machine.mouse.x(), 5);
}

TEST_F(SdlHostTest, WaitUnderDiscardIgnoresInputButEndsOnQuit) {
    const machine::Nanoseconds start = host.now();
    std::thread user([this] {
        std::this_thread::sleep_for(20ms);
        pushKeyDown(SDLK_RETURN);
        pushMotion(5, 6);
        std::this_thread::sleep_for(100ms);
        pushQuit();
    });
    host.waitUntil(start + 20 * kNanosecondsPerSecond, InputDelivery::Discard);
    user.join();
    EXPECT_GE(host.now(), start + 100 * kMillisecond);
    EXPECT_LT(host.now(), start + 10 * kNanosecondsPerSecond);
    EXPECT_TRUE(machine.quitRequested());
    EXPECT_TRUE(machine.keyboard.empty());
}

TEST_F(SdlHostTest, ChangedPictureReachesTheWindow) {
    constexpr Uint32 kBlack = 0x000000;
    constexpr Uint32 kBlue = 0x0000AA;
    constexpr Uint32 kRed = 0xAA0000;

    machine.vga.setMode(machine::VideoMode::Graphics640x480);
    std::fill(machine.vga.pixelsForWriting().begin(), machine.vga.pixelsForWriting().end(), 1);
    machine.vga.setPixel(639, 479, 4);
    pumpAfterPause(InputDelivery::Deliver);
    EXPECT_EQ(shownAt(0, 0), kBlue);
    EXPECT_EQ(shownAt(639, 479), kRed);

    // The pointer is drawn while the driver shows it, and follows the mouse.
    machine::RegisterSet show{};
    show.ax = 1;
    machine.mouse.handleInterrupt(show);
    machine.mouse.movePointer(200, 100);
    pumpAfterPause(InputDelivery::Deliver);
    EXPECT_NE(shownAt(201, 103), kBlue);
    machine.mouse.movePointer(400, 300);
    pumpAfterPause(InputDelivery::Deliver);
    EXPECT_EQ(shownAt(201, 103), kBlue);
    EXPECT_NE(shownAt(401, 303), kBlue);

    // Text mode fills the same area, down to the bottom line.
    machine.vga.setMode(machine::VideoMode::Text80x25);
    machine.vga.setCell(24, 79, {' ', 0x47});
    pumpAfterPause(InputDelivery::Deliver);
    EXPECT_EQ(shownAt(636, 477), kRed);
    EXPECT_EQ(shownAt(0, 0), kBlack);
}

TEST_F(SdlHostTest, OnlyWhatChangedIsSentAgain) {
    machine.vga.setMode(machine::VideoMode::Graphics640x480);
    std::fill(machine.vga.pixelsForWriting().begin(), machine.vga.pixelsForWriting().end(), 1);
    pumpAfterPause(InputDelivery::Deliver);
    ASSERT_EQ(shownAt(10, 10), 0x0000AAu);

    // Marks put straight into the window's pixels stay until the picture
    // under them changes: a frame without changes is not sent, and a change
    // elsewhere sends only itself.
    auto mark = [&](int x, int y) {
        SDL_Surface* surface = SDL_GetWindowSurface(window);
        const SDL_Rect block{toWindow(x), toWindow(y), toWindow(1), toWindow(1)};
        SDL_FillRect(surface, &block, SDL_MapRGB(surface->format, 0xFF, 0x00, 0xFF));
    };
    mark(10, 10);
    mark(600, 400);
    pumpAfterPause(InputDelivery::Deliver);
    pumpAfterPause(InputDelivery::Deliver);
    EXPECT_EQ(shownAt(10, 10), 0xFF00FFu) << "an unchanged frame was sent";
    machine.vga.setPixel(300, 200, 4);
    pumpAfterPause(InputDelivery::Deliver);
    EXPECT_EQ(shownAt(300, 200), 0xAA0000u);
    EXPECT_EQ(shownAt(10, 10), 0xFF00FFu) << "more than the change was sent";
    machine.vga.setPixel(600, 400, 1);  // its own colour: nothing changes
    machine.vga.setPixel(10, 10, 2);
    pumpAfterPause(InputDelivery::Deliver);
    EXPECT_EQ(shownAt(10, 10), 0x00AA00u);
    EXPECT_EQ(shownAt(600, 400), 0xFF00FFu);
}

// Without sound the window works on: the lack is said once and sound is
// dropped.
TEST(SdlHostSound, WithoutADeviceNothingFails) {
    useOffscreenDisplay();
    const test::SavedVariable driver("SDL_AUDIODRIVER", "no-such-driver");
    testing::internal::CaptureStderr();
    {
        machine::Machine machine;
        host::SdlHost host;
        host.attach(machine);
        const std::vector<std::int16_t> frames(2 * machine::kAudioRateHz, 1000);
        for (int second = 0; second < 3; ++second) {
            host.play(host.now(), frames);
            host.pump(InputDelivery::Deliver);
        }
        host.programEnding(0);
    }
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said.rfind("tessarin: no sound", 0), 0u) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
}

TEST(SdlHostSound, TheDeviceRestsWhenQuietAndWakesForTheNextSound) {
    useOffscreenDisplay();
    {
        host::SdlAudio audio;
        ASSERT_TRUE(audio.deviceOpen());
        const std::vector<std::int16_t> tenth(2 * machine::kAudioRateHz / 10, 1000);
        audio.play(0, 0, tenth);
        // Still sounding: no rest, however late.
        audio.rest(10 * kNanosecondsPerSecond);
        EXPECT_TRUE(audio.deviceOpen());
        const auto giveUp = std::chrono::steady_clock::now() + 3s;
        while (audio.busy() && std::chrono::steady_clock::now() < giveUp) std::this_thread::sleep_for(5ms);
        ASSERT_FALSE(audio.busy());
        // Quiet from now on: it rests a second later.
        audio.rest(20 * kNanosecondsPerSecond);
        EXPECT_TRUE(audio.deviceOpen());
        audio.rest(20 * kNanosecondsPerSecond + kNanosecondsPerSecond / 2);
        EXPECT_TRUE(audio.deviceOpen());
        audio.rest(21 * kNanosecondsPerSecond);
        EXPECT_FALSE(audio.deviceOpen());
        // The next sound opens it again and plays.
        audio.play(21 * kNanosecondsPerSecond, 21 * kNanosecondsPerSecond, tenth);
        EXPECT_TRUE(audio.deviceOpen());
        EXPECT_TRUE(audio.busy());
        const auto again = std::chrono::steady_clock::now() + 3s;
        while (audio.busy() && std::chrono::steady_clock::now() < again) std::this_thread::sleep_for(5ms);
        EXPECT_FALSE(audio.busy());
    }
}

TEST(SdlHostSound, ProgramEndingLetsSoundFinishWithinBounds) {
    useOffscreenDisplay();
    using Clock = std::chrono::steady_clock;
    struct Case {
        int soundMs;
        Clock::duration atLeast;
        Clock::duration atMost;
    };
    const Case cases[] = {
        {300, 250ms, 2000ms},
        {5000, 1900ms, 3500ms},
    };
    for (const Case& c : cases) {
        machine::Machine machine;
        host::SdlHost host;
        host.attach(machine);
        const std::vector<std::int16_t> frames(2 * static_cast<std::size_t>(machine::kAudioRateHz) * c.soundMs / 1000,
                                               1000);
        host.play(host.now(), frames);
        const Clock::time_point start = Clock::now();
        host.programEnding(0);
        const Clock::duration took = Clock::now() - start;
        EXPECT_GE(took, c.atLeast) << c.soundMs << " ms of sound";
        EXPECT_LE(took, c.atMost) << c.soundMs << " ms of sound";
    }
}

}  // namespace
