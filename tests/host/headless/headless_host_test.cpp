// The headless host: the virtual clock and the script's timing, the audio
// capture, screenshots read back pixel by pixel, and byte-identical reruns.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/common/wave_io.h"
#include "host/headless/headless_host.h"
#include "machine/machine.h"
#include "support/leftovers.h"
#include "support/png_reader.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using host::InputDelivery;
using machine::kNever;

// Host times are whole nanoseconds, so one second is 1,000,000,000 and the expected times can be
// compared exactly, without tolerances.
constexpr host::Nanoseconds kSecond = machine::kNanosecondsPerSecond;
// What a delivering pump adds to the virtual clock in these tests: 1000 ns, a microsecond. Several
// expected times carry this term, because a wait that follows actions run by a pump counts from
// the clock after that step.
constexpr host::Nanoseconds kPump = 1000;

// A file that can't be opened gives an empty vector, not an error: the iterator of a failed stream
// equals the end iterator at once. Callers therefore check sizes as well as contents.
std::vector<std::uint8_t> readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Holds what a test shares: a temporary folder for output, a machine, and the host that start()
// makes. The tests drive the host by hand with waitUntil() and pump(), then look at the machine or
// at the files. No real time has to pass, since the host's clock moves only through those calls.
class HeadlessHostTest : public ::testing::Test {
protected:
    HeadlessHostTest() : folder(test::makeTempFolder("headless")) {}
    ~HeadlessHostTest() override { fs::remove_all(folder); }

    // A host running `scriptText`, attached to `machine`.
    void start(const std::string& scriptText, host::HeadlessOptions options = {}) {
        std::string error;
        auto script = host::parseScript(scriptText, error);
        ASSERT_TRUE(script) << error;
        options.script = std::move(*script);
        host = std::make_unique<host::HeadlessHost>(std::move(options));
        host->attach(machine);
    }

    // The keys in the keyboard buffer, as characters.
    std::string keys() {
        std::string typed;
        while (!machine.keyboard.empty()) typed += static_cast<char>(machine.keyboard.take().character);
        return typed;
    }

    // Turns the pointer on through the mouse interrupt, with 1 in AX, as a program running in the
    // machine would. The assertion makes sure that the call had its effect before a test relies on
    // it.
    void showPointer() {
        machine::RegisterSet registers;
        registers.ax = 1;
        machine.mouse.handleInterrupt(registers);
        ASSERT_TRUE(machine.mouse.pointerVisible());
    }

    fs::path folder;
    machine::Machine machine;
    // Declared after the machine, so it is destroyed first: the host is attached to the machine
    // and must not outlive it.
    std::unique_ptr<host::HeadlessHost> host;
};

// Key a is due at 2 s and key b one second after it, at 3 s. The calls below end in turn at a
// deadline, at an action, after one pump step, at once, and at the last action.
TEST_F(HeadlessHostTest, WaitUntilJumpsToTheNextActionOrTheDeadline) {
    start("wait 2\nkey a\nwait 1\nkey b\n");
    EXPECT_EQ(host->now(), 0u);

    host->waitUntil(1 * kSecond, InputDelivery::Deliver);
    EXPECT_EQ(host->now(), 1 * kSecond);
    EXPECT_EQ(keys(), "");

    // The deadline is 10 s, but the wait returns at 2 s, as soon as it has run an action. A caller
    // that wants the full time has to call again.
    host->waitUntil(10 * kSecond, InputDelivery::Deliver);
    EXPECT_EQ(host->now(), 2 * kSecond);
    EXPECT_EQ(keys(), "a");

    host->pump(InputDelivery::Deliver);
    EXPECT_EQ(host->now(), 2 * kSecond + kPump);

    // A deadline in the past never moves the clock back.
    host->waitUntil(1 * kSecond, InputDelivery::Deliver);
    EXPECT_EQ(host->now(), 2 * kSecond + kPump);

    // The wait counts from the action before it.
    host->waitUntil(kNever, InputDelivery::Deliver);
    EXPECT_EQ(host->now(), 3 * kSecond);
    EXPECT_EQ(keys(), "b");
    // That was the last action: the script has ended.
    EXPECT_TRUE(machine.quitRequested());
}

// Actions with no time between them form one batch, and `wait 0` does not split it. The batch runs
// in the first pump, at 1000 ns, so the last move is due at 1,000,001,000 ns.
TEST_F(HeadlessHostTest, ActionsDueTogetherRunInOnePump) {
    start("move 10 20\nright-down\ntype hi\nwait 0\nkey ctrl-break\nwait 1\nmove 30 40\n");
    host->pump(InputDelivery::Deliver);
    EXPECT_EQ(machine.mouse.x(), 10);
    EXPECT_EQ(machine.mouse.y(), 20);
    EXPECT_EQ(machine.mouse.buttons(), 2);
    EXPECT_EQ(keys(), "hi");
    // Ctrl-Break is not a key in the buffer: keys() above returned just "hi", and the break has to
    // be taken separately.
    EXPECT_TRUE(machine.keyboard.takeCtrlBreak());
    EXPECT_FALSE(machine.quitRequested());

    host->waitUntil(kNever, InputDelivery::Deliver);
    EXPECT_EQ(host->now(), kPump + kSecond);
    EXPECT_EQ(machine.mouse.x(), 30);
    // The script presses the right button and never releases it, so it is still held (value 2)
    // after the pointer has moved on.
    EXPECT_EQ(machine.mouse.buttons(), 2);
}

// A click is a move, a press, a wait of 0.1 s, a release and another wait of 0.1 s. With the press
// at 1000 ns, the release comes at 100,001,000 ns and the script ends at 200,001,000 ns.
TEST_F(HeadlessHostTest, ClickHoldsTheButtonForATenthOfASecond) {
    constexpr host::Nanoseconds kTenth = kSecond / 10;
    start("click 100 50\n");
    host->pump(InputDelivery::Deliver);
    EXPECT_EQ(machine.mouse.x(), 100);
    EXPECT_EQ(machine.mouse.y(), 50);
    EXPECT_EQ(machine.mouse.buttons(), 1);

    host->waitUntil(kSecond, InputDelivery::Deliver);
    EXPECT_EQ(host->now(), kPump + kTenth);
    EXPECT_EQ(machine.mouse.buttons(), 0);
    EXPECT_FALSE(machine.quitRequested());

    // The wait after the release is part of the script too.
    host->waitUntil(kSecond, InputDelivery::Deliver);
    EXPECT_EQ(host->now(), kPump + 2 * kTenth);
    EXPECT_TRUE(machine.quitRequested());
}

// With Discard, time passes but the script stands still. Key a was due at 1 s and is still waiting
// at 5 s. The discarding pump leaves the clock at 5 s, the delivering one moves it to 5 s + 1000
// ns and types a, and b follows one second later, at 6 s + 1000 ns, instead of in the same pump.
TEST_F(HeadlessHostTest, DiscardRunsNoActionsAndDuePumpsCatchUp) {
    start("wait 1\nkey a\nwait 1\nkey b\n");
    host->waitUntil(5 * kSecond, InputDelivery::Discard);
    EXPECT_EQ(host->now(), 5 * kSecond);
    host->pump(InputDelivery::Discard);
    EXPECT_EQ(host->now(), 5 * kSecond);
    EXPECT_EQ(keys(), "");

    // The late action runs at the next delivery; the wait after it counts
    // from then.
    host->pump(InputDelivery::Deliver);
    EXPECT_EQ(keys(), "a");
    host->waitUntil(kNever, InputDelivery::Deliver);
    EXPECT_EQ(host->now(), 6 * kSecond + kPump);
    EXPECT_EQ(keys(), "b");
}

TEST_F(HeadlessHostTest, EndOfScriptSetsQuit) {
    // A script and the clock time at which it must ask the machine to quit.
    struct Case {
        const char* script;
        host::Nanoseconds quitAt;
    };
    // Trailing waits still count; quit drops what follows it.
    for (Case c : {Case{"", 0}, Case{"# only a comment\n", 0}, Case{"key a\nwait 3\n", 3 * kSecond},
                   Case{"wait 2\nquit\nkey z\n", 2 * kSecond}}) {
        // The machine is shared by the cases, so the request left by the case before has to be
        // cleared. The clock needs no reset, as start() makes a new host.
        machine.clearQuitRequest();
        start(c.script);
        // Stops a nanosecond short of the end, where quit must not be requested yet. Zero has no
        // earlier moment, so the scripts without actions wait until 0 and must have asked to quit
        // by then.
        host->waitUntil(c.quitAt == 0 ? 0 : c.quitAt - 1, InputDelivery::Deliver);
        if (c.quitAt > 0) {
            EXPECT_FALSE(machine.quitRequested()) << c.script;
            host->waitUntil(kNever, InputDelivery::Deliver);
        }
        EXPECT_TRUE(machine.quitRequested()) << c.script;
        EXPECT_EQ(host->now(), c.quitAt) << c.script;
        // Empties the buffer, so that the check below sees just the keys typed after the script's
        // end.
        keys();
        // Nothing left to wait for: a wait for ever just returns.
        host->waitUntil(kNever, InputDelivery::Deliver);
        EXPECT_EQ(host->now(), c.quitAt) << c.script;
        EXPECT_EQ(keys(), "") << c.script;
    }
}

TEST_F(HeadlessHostTest, AudioIsPlacedAtItsMachineTimeAndMixed) {
    host::HeadlessOptions options;
    options.audioOut = (folder / "sound.wav").string();
    // `options` is passed by value, so audioOut is still there for the checks after the run.
    start("", options);
    // Frame 44099 at the end of the first second: the sound runs on into the next.
    const host::Nanoseconds frame44099 = 999'977'325;
    // Samples are interleaved, left then right, so these six make three frames: 44099, 44100 and
    // 44101. In the file, frame n has its left sample at index 2n and its right one at 2n + 1.
    const std::int16_t first[] = {100, -100, 200, -200, 300, -300};
    const std::int16_t late[] = {30000, 30000, -30000, 5};
    const std::int16_t overlap[] = {5000, -5000};
    host->play(frame44099, first);
    host->play(2 * kSecond, late);
    host->play(2 * kSecond, overlap);
    // The run ends at 1 s although sound has been placed at 2 s, so the capture has to grow past
    // the clock to hold it.
    host->waitUntil(kSecond, InputDelivery::Discard);
    host->programEnding(0);

    // The canonical layout: 44 bytes of header, then the samples.
    const std::size_t frames = 2 * 44100 + 2;
    EXPECT_EQ(readBytes(options.audioOut).size(), 44 + frames * 4);
    std::optional<host::WaveSound> wav = host::readWaveFile(options.audioOut);
    ASSERT_TRUE(wav);
    EXPECT_EQ(wav->format.channels, 2);
    EXPECT_EQ(wav->format.rateHz, 44100);
    EXPECT_EQ(wav->format.bitsPerSample, 16);
    // The sound ends after the run: the capture runs to its end.
    std::vector<std::int16_t> samples = wav->samples16();
    ASSERT_EQ(samples.size(), frames * 2);

    EXPECT_EQ(samples[44098 * 2], 0);
    EXPECT_EQ(samples[44099 * 2], 100);
    EXPECT_EQ(samples[44099 * 2 + 1], -100);
    EXPECT_EQ(samples[44100 * 2], 200);
    EXPECT_EQ(samples[44101 * 2 + 1], -300);
    EXPECT_EQ(samples[44102 * 2], 0);
    // Overlapping sounds add, saturating.
    EXPECT_EQ(samples[88200 * 2], 32767);
    EXPECT_EQ(samples[88200 * 2 + 1], 25000);
    EXPECT_EQ(samples[88201 * 2], -30000);
    EXPECT_EQ(samples[88201 * 2 + 1], 5);
}

// The opposite of sound that outlasts the run: one frame at 0.5 s and a clock that goes on to 3 s.
// The rest is filled with silence, giving 44 + 3 * 44100 * 4 = 529,244 bytes.
TEST_F(HeadlessHostTest, AudioCaptureCoversTheWholeRun) {
    host::HeadlessOptions options;
    options.audioOut = (folder / "sound.wav").string();
    start("", options);
    const std::int16_t blip[] = {1, 1};
    host->play(kSecond / 2, blip);
    host->waitUntil(3 * kSecond, InputDelivery::Discard);
    host->programEnding(0);
    std::vector<std::uint8_t> wav = readBytes(options.audioOut);
    EXPECT_EQ(wav.size(), 44u + 3 * 44100 * 4);
}

// Memory stays flat however long a run plays: what the sources can no
// longer add to is in the file while the run goes on.
TEST_F(HeadlessHostTest, AudioCaptureIsWrittenAsMachineTimePasses) {
    host::HeadlessOptions options;
    options.audioOut = (folder / "sound.wav").string();
    start("", options);
    const std::int16_t early[] = {1000, -1000};
    const std::int16_t late[] = {2000, -2000};
    host->play(kSecond / 2, early);
    host->waitUntil(10 * kSecond, InputDelivery::Discard);
    host->pump(InputDelivery::Discard);
    host->waitUntil(10 * kSecond, InputDelivery::Discard);
    // Written beside its name, which it takes at the end: the earlier file
    // of that name stays until then.
    EXPECT_FALSE(fs::exists(options.audioOut));
    // Finds the unfinished file by searching the folder, as its temporary name is not known here.
    // There must be exactly one.
    const std::vector<fs::path> beingWritten = test::temporariesBelow(folder);
    ASSERT_EQ(beingWritten.size(), 1u);
    // At 10 s, at least the first 8 s have to be on disk. The last part may still be held back,
    // because sources can add to it.
    EXPECT_GE(readBytes(beingWritten[0].string()).size(), 44u + 8 * 44100 * 4);
    // A source late by less than a second still lands where it belongs.
    const host::Nanoseconds frame396900 = 9 * kSecond;
    host->play(frame396900, late);
    host->programEnding(0);

    std::optional<host::WaveSound> wav = host::readWaveFile(options.audioOut);
    ASSERT_TRUE(wav);
    EXPECT_TRUE(test::temporariesBelow(folder).empty());
    const std::vector<std::int16_t> samples = wav->samples16();
    // Exactly ten seconds of frames. The pump in between adds no frame even if it moves the clock,
    // since 1000 ns is about 0.04 of a frame.
    ASSERT_EQ(samples.size(), 10u * 44100 * 2);
    EXPECT_EQ(samples[22050 * 2], 1000);
    EXPECT_EQ(samples[22050 * 2 + 1], -1000);
    EXPECT_EQ(samples[396900 * 2], 2000);
    EXPECT_EQ(samples[396900 * 2 + 1], -2000);
    // Two stereo frames were played, so all but four samples must be silence. This catches sound
    // written twice or in a wrong place, which the four checks above would miss.
    EXPECT_EQ(std::count(samples.begin(), samples.end(), 0), static_cast<std::ptrdiff_t>(samples.size()) - 4);
}

// The capture's folder does not exist. Building the host succeeds and attach() throws, which is
// why the test does these steps itself instead of calling start(). A screenshot that can't be
// written, by contrast, does not stop a run.
TEST_F(HeadlessHostTest, AnAudioCaptureThatCannotBeMadeStopsTheStart) {
    host::HeadlessOptions options;
    options.audioOut = (folder / "missing" / "sound.wav").string();
    std::string error;
    options.script = *host::parseScript("", error);
    host = std::make_unique<host::HeadlessHost>(std::move(options));
    EXPECT_THROW(host->attach(machine), std::runtime_error);
}

// SIGINT, SIGTERM and SIGHUP end the run as a closed window would, also
// while a program runs in front of the shell.
TEST_F(HeadlessHostTest, ASignalThatEndsProgramsRequestsQuit) {
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        machine.clearQuitRequest();
        start("wait 100\n");
        host->pump(InputDelivery::Discard);
        EXPECT_FALSE(machine.quitRequested());
        // The signal itself is just noted, and endSignal() tells which one came. The machine gets
        // its quit request from the next pump, and gets it even when that pump discards input.
        ASSERT_EQ(raise(signal), 0);
        EXPECT_EQ(host::endSignal(), signal);
        host->pump(InputDelivery::Discard);
        EXPECT_TRUE(machine.quitRequested()) << signal;
    }
    // Destroying the host puts the earlier handlers back, so this must come before they are looked
    // at.
    host.reset();
    // The handlers that were there before are back.
    struct sigaction now {};
    // With a null new action, sigaction() reads the current handler without changing it.
    sigaction(SIGTERM, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_DFL);
}

TEST_F(HeadlessHostTest, ScreenshotsShowTheScreenAndThePointerWhenAsked) {
    machine.vga.setMode(machine::VideoMode::Graphics640x480);
    machine.vga.setPixel(3, 4, 12);
    // The last pixel of the last row: a picture that is shifted, cropped or has a wrong row length
    // would lose it.
    machine.vga.setPixel(639, 479, 7);
    machine.mouse.movePointer(200, 100);
    start("screenshot " + (folder / "plain.png").string() + "\n" +
          "screenshot " + (folder / "hidden.png").string() + " --pointer\n" +
          "wait 1\n" +
          "screenshot " + (folder / "pointer.png").string() + " --pointer\n");
    // The first two screenshots are due now, while the pointer is still hidden. So hidden.png asks
    // for the pointer and must come out without it. The pointer is shown before the third one, a
    // second later.
    host->pump(InputDelivery::Deliver);
    showPointer();
    host->waitUntil(kNever, InputDelivery::Deliver);

    for (const char* name : {"plain.png", "hidden.png", "pointer.png"}) {
        auto image = test::readPng(folder / name);
        ASSERT_TRUE(image) << name;
        ASSERT_EQ(image->width, 640);
        ASSERT_EQ(image->height, 480);
        EXPECT_EQ(test::paletteIndexAt(*image, 3, 4), 12) << name;
        EXPECT_EQ(test::paletteIndexAt(*image, 639, 479), 7) << name;
        EXPECT_EQ(test::paletteIndexAt(*image, 0, 0), 0) << name;
        bool pointerShown = std::string(name) == "pointer.png";
        // The pointer is at 200, 100. The pixel one to the right and three down lies inside the
        // arrow and is white, 15, when the arrow is drawn.
        EXPECT_EQ(test::paletteIndexAt(*image, 201, 103), pointerShown ? 15 : 0) << name;
    }
    EXPECT_FALSE(host->outputFailed());
}

TEST_F(HeadlessHostTest, UnwritableScreenshotIsReportedAndTheRunGoesOn) {
    start("screenshot " + (folder / "missing" / "a.png").string() + "\nkey x\n");
    host->pump(InputDelivery::Deliver);
    EXPECT_TRUE(host->outputFailed());
    EXPECT_EQ(keys(), "x");
}

// The host hands out a path in a folder it has made, and the same path at each of the two calls.
// The file itself is left for the user of the path to create.
TEST_F(HeadlessHostTest, SpeakerCaptureFileLivesInAPrivateFolderRemovedAtTheEnd) {
    start("");
    fs::path capture = host->speakerCaptureFile();
    ASSERT_FALSE(capture.empty());
    EXPECT_EQ(capture, fs::path(host->speakerCaptureFile()));
    EXPECT_TRUE(fs::is_directory(capture.parent_path()));
    EXPECT_FALSE(fs::exists(capture));
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before the host goes. The folder must then be removed with a file in it.
    std::ofstream(capture) << "sound";
    host.reset();
    EXPECT_FALSE(fs::exists(capture.parent_path()));
}

// A front that notes what the host asks of it and shows a frame of its own:
// the host needs nothing else of a machine.
class RecordingFront : public machine::HostFront {
public:
    RecordingFront() : pixels(320 * 200, 1) {
        // The pixel at x 3, y 4 is at index 4 * 320 + 3 = 1283. It differs from the colour 1
        // around it, so a screenshot with x and y swapped would be noticed.
        pixels[4 * 320 + 3] = 12;
        shown.mode = machine::VideoMode::Graphics320x200;
        shown.width = 320;
        shown.height = 200;
        shown.pixels = pixels;
        shown.palette = machine::kDefaultPalette;
        shown.pointer = {true, 100, 100, &machine::kArrowPointer};
    }
    void pressKey(machine::Key key) override { calls += std::string("key ") + static_cast<char>(key.character) + "\n"; }
    void pressCtrlBreak() override { calls += "ctrl-break\n"; }
    void movePointer(int x, int y) override { calls += "move " + std::to_string(x) + " " + std::to_string(y) + "\n"; }
    void pressButton(machine::MouseButton button) override { calls += "press " + name(button) + "\n"; }
    void releaseButton(machine::MouseButton button) override { calls += "release " + name(button) + "\n"; }
    void requestQuit() override { calls += "quit\n"; }
    std::uint64_t inputGeneration() const override { return 0; }
    machine::Frame frame() const override { return shown; }
    void attachAudio(machine::AudioOut* out) override { audio = out; }

    static std::string name(machine::MouseButton button) {
        return button == machine::MouseButton::Left ? "left" : "right";
    }

    std::vector<std::uint8_t> pixels;
    machine::Frame shown;
    std::string calls;
    machine::AudioOut* audio = nullptr;
};

TEST_F(HeadlessHostTest, TheScriptReachesTheMachineThroughItsFront) {
    RecordingFront front;
    std::string error;
    host::HeadlessOptions options;
    options.script = *host::parseScript("move 10 20\ndown\nright-down\nright-up\nup\ntype hi\nkey ctrl-break\n"
                                        "screenshot " + (folder / "front.png").string() + " --pointer\nwait 1\n",
                                        error);
    host::HeadlessHost frontHost(std::move(options));
    frontHost.attach(front);
    // The host is itself the audio output that it gives to the front.
    EXPECT_EQ(front.audio, &frontHost);
    // The first wait runs the batch that is due at once. It returns there, so a second one is
    // needed to pass the final `wait 1` and reach the quit request.
    frontHost.waitUntil(kNever, InputDelivery::Deliver);
    frontHost.waitUntil(kNever, InputDelivery::Deliver);
    EXPECT_EQ(front.calls,
              "move 10 20\npress left\npress right\nrelease right\nrelease left\nkey h\nkey i\nctrl-break\nquit\n");

    // The screenshot is the front's frame, the pointer scaled to its mode.
    auto image = test::readPng(folder / "front.png");
    ASSERT_TRUE(image);
    ASSERT_EQ(image->width, 320);
    EXPECT_EQ(test::paletteIndexAt(*image, 3, 4), 12);
    EXPECT_EQ(test::paletteIndexAt(*image, 0, 0), 1);
    // One to the right and three down from 50, 50, which is half of the pointer's 100, 100.
    EXPECT_EQ(test::paletteIndexAt(*image, 51, 53), 15);
}

// One complete run: a screen, the script's screenshot, sound, the final
// screenshot and the capture; returns the bytes of the three files.
std::vector<std::vector<std::uint8_t>> recordRun(const fs::path& folder) {
    machine::Machine machine;
    host::HeadlessOptions options;
    options.audioOut = (folder / "run.wav").string();
    options.finalScreenshot = (folder / "final.png").string();
    std::string error;
    options.script = *host::parseScript("move 300 200\nwait 0.5\nscreenshot " + (folder / "mid.png").string() +
                                            " --pointer\nwait 1\nkey q\n",
                                        error);
    host::HeadlessHost host(std::move(options));
    host.attach(machine);
    machine.vga.setMode(machine::VideoMode::Graphics640x480);
    // A diagonal in colours 0 to 15 that starts again at the top row from x = 480. It does not
    // touch 301, 203, where the pointer is looked for later.
    for (int x = 0; x < 640; ++x) machine.vga.setPixel(x, x % 480, static_cast<std::uint8_t>(x % 16));
    machine::RegisterSet show;
    show.ax = 1;
    machine.mouse.handleInterrupt(show);
    while (!machine.quitRequested()) {
        host.pump(InputDelivery::Deliver);
        machine.speaker.tone(440, host.now(), kSecond / 100);
        // Asks for a third of a second, but returns sooner when an action is due first. The
        // screenshot is due at 0.500001 s: the half second counts from the first pump.
        host.waitUntil(host.now() + kSecond / 3, InputDelivery::Deliver);
    }
    // Changed after the script has ended: the diagonal had put colour 5 here, so a 14 in final.png
    // proves that the picture was taken in programEnding().
    machine.vga.setPixel(5, 5, 14);
    host.programEnding(0);
    // Read while the host still exists, so programEnding() must have completed the files and not
    // left that to the destructor.
    return {readBytes(folder / "mid.png"), readBytes(folder / "final.png"), readBytes(folder / "run.wav")};
}

TEST_F(HeadlessHostTest, SameRunGivesIdenticalFiles) {
    fs::create_directories(folder / "one");
    fs::create_directories(folder / "two");
    auto one = recordRun(folder / "one");
    auto two = recordRun(folder / "two");
    for (std::size_t i = 0; i < one.size(); ++i) {
        // Missing or empty files would compare equal, so the size is checked as well. For the
        // sound, more than 44 bytes means there is something after the header.
        EXPECT_GT(one[i].size(), 44u) << "file " << i;
        // Compares inside EXPECT_TRUE, so a failure prints the file's number and not the bytes of
        // both files.
        EXPECT_TRUE(one[i] == two[i]) << "file " << i << " differs";
    }
    auto final = test::readPng(folder / "one" / "final.png");
    ASSERT_TRUE(final);
    EXPECT_EQ(test::paletteIndexAt(*final, 5, 5), 14);
    // The final screenshot never shows the pointer.
    EXPECT_EQ(test::paletteIndexAt(*final, 301, 203), 0);
    auto mid = test::readPng(folder / "one" / "mid.png");
    ASSERT_TRUE(mid);
    EXPECT_EQ(test::paletteIndexAt(*mid, 301, 203), 15);
}

}  // namespace
