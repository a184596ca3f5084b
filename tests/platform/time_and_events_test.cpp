// The clock, the keyboard, the minute event and the idle waits.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/dos_services.h"
#include "platform/machine_services.h"
#include "support/platform_fixture.h"

namespace {

using machine::kNanosecondsPerSecond;

// The clock, key and timer calls run against a fake host whose time moves when a test advances it
// or the program waits, so a minute passes without real delay. A due minute tick can end a wait,
// but its handler runs at a later operation such as ReadKey, which is why tests read a key before
// they count runs. The counts are globals that outlive a test, so each test that uses one sets it
// to 0 first.
class EventsTest : public test::PlatformTest {};

// The handlers are plain functions without arguments, so they can report only through a global.
int handlerRuns = 0;
void countRun() { ++handlerRuns; }

TEST_F(EventsTest, TimeOfDayHasTwoDigitsPerField) {
    test::FakeHost early(9 * 3600 + 5 * 60 + 7.5);
    platform::Runtime r(machine, early, {});
    platform::installRuntime(&r);
    // 9, 5 and 7 each need a leading zero, and the half second is dropped rather than rounded up.
    EXPECT_EQ(TimeOfDay(), "09:05:07");
    // `r` and its host end with this test, so the fixture's runtime must be installed again before
    // they are gone.
    platform::installRuntime(runtime.get());
}

TEST_F(EventsTest, SecondsSinceMidnightMovesInTicks) {
    const float first = SecondsSinceMidnight();
    EXPECT_NEAR(first, 43200.0f, 0.06f);
    // Reading again and again is a wait: the platform sleeps to the next tick
    // after a bounded number of reads, and the counter then moves one tick.
    float next = first;
    int reads = 0;
    // The limit of 1000 ends the loop even if the counter never moves; the test then fails instead
    // of hanging.
    while (next == first && reads < 1000) {
        next = SecondsSinceMidnight();
        ++reads;
    }
    EXPECT_LE(reads, platform::IdleWatch::kIdlePolls);
    // A tick is about 0.055 s. The range 0.039-0.061 takes in one tick but not two, with room for
    // float steps of about 0.004 s at this size.
    EXPECT_NEAR(next - first, 0.05f, 0.011f);
}

TEST_F(EventsTest, SecondsSinceMidnightReturnsToZeroAtMidnight) {
    // The BIOS day ends after 0x1800B0 ticks, at 86399.9 s.
    test::FakeHost lateHost(86399.8);
    platform::Runtime r(machine, lateHost, {});
    platform::installRuntime(&r);
    EXPECT_GT(SecondsSinceMidnight(), 86399.7f);
    // A fifth of a second takes the clock from 86399.8 to 86400.0, past the last tick of the day.
    lateHost.advance(kNanosecondsPerSecond / 5);
    EXPECT_LT(SecondsSinceMidnight(), 0.2f);
    platform::installRuntime(runtime.get());
}

TEST_F(EventsTest, ReadKeyTakesOneKeyPerCall) {
    machine.keyboard.press({'o', 0});
    machine.keyboard.press({'g', 0});
    machine.keyboard.press({0, 0x3B});
    EXPECT_EQ(ReadKey(), "o");
    EXPECT_EQ(ReadKey(), "g");
    // A key without a character gives two: a zero and its scan code. The length 2 is needed
    // because a string built from the bare literal would end at the zero.
    EXPECT_EQ(ReadKey(), std::string("\0\x3B", 2));
    EXPECT_EQ(ReadKey(), "");
}

TEST_F(EventsTest, WaitForKeyLeavesTheKeyInTheBuffer) {
    machine.keyboard.press({27, 0});
    WaitForKey();
    EXPECT_EQ(ReadKey(), "\x1B");
}

TEST_F(EventsTest, WaitForKeyEndsAtTheMinuteTickAndTheHandlerRunsAfter) {
    handlerRuns = 0;
    SetScreenMode(ScreenMode::GraphicsMode);
    StartMinuteTimer(countRun);
    // Taken straight after arming, before any wait can move the clock, so the differences below
    // measure the timer's own minute.
    machine::Nanoseconds armed = host.now();
    WaitForKey();
    EXPECT_GE(host.now() - armed, 60 * kNanosecondsPerSecond);
    EXPECT_LT(host.now() - armed, 61 * kNanosecondsPerSecond);
    // The tick has ended the wait, but the handler is still due. The ReadKey that follows finds no
    // key and runs it.
    EXPECT_EQ(handlerRuns, 0);
    EXPECT_EQ(ReadKey(), "");
    EXPECT_EQ(handlerRuns, 1);
}

TEST_F(EventsTest, SeveralMissedTicksRunTheHandlerOnce) {
    handlerRuns = 0;
    SetScreenMode(ScreenMode::GraphicsMode);
    StartMinuteTimer(countRun);
    // Ticks fall due at 60, 120 and 180 s, yet they count as one.
    host.advance(185 * kNanosecondsPerSecond);
    ReadKey();
    // The second read would run the handler again if the missed ticks had been queued.
    ReadKey();
    EXPECT_EQ(handlerRuns, 1);
    // The period goes on from the arming: the next tick is at 240 s.
    host.advance(50 * kNanosecondsPerSecond);
    // 185 + 50 = 235 s, still short of 240; the 6 s added below make it 241.
    ReadKey();
    EXPECT_EQ(handlerRuns, 1);
    host.advance(6 * kNanosecondsPerSecond);
    ReadKey();
    EXPECT_EQ(handlerRuns, 2);
}

TEST_F(EventsTest, ArmingAgainRestartsTheCount) {
    handlerRuns = 0;
    SetScreenMode(ScreenMode::GraphicsMode);
    StartMinuteTimer(countRun);
    host.advance(50 * kNanosecondsPerSecond);
    StartMinuteTimer(countRun);
    host.advance(50 * kNanosecondsPerSecond);
    // 100 s have passed since the first arming but just 50 since the second. If the first count
    // had gone on, its tick at 60 s would have run the handler here.
    ReadKey();
    EXPECT_EQ(handlerRuns, 0);
}

int otherRuns = 0;
void countOtherRun() { ++otherRuns; }

TEST_F(EventsTest, ChangingTheHandlerKeepsTheCount) {
    handlerRuns = 0;
    otherRuns = 0;
    SetScreenMode(ScreenMode::GraphicsMode);
    StartMinuteTimer(countRun);
    const machine::Nanoseconds armed = host.now();
    host.advance(45 * kNanosecondsPerSecond);
    ChangeMinuteHandler(countOtherRun);
    // The tick ends the wait 60 s after the arming, not 105 s.
    WaitForKey();
    EXPECT_GE(host.now() - armed, 60 * kNanosecondsPerSecond);
    EXPECT_LT(host.now() - armed, 61 * kNanosecondsPerSecond);
    ReadKey();
    // The tick goes to the handler set when it falls due, even though the count began under the
    // other one.
    EXPECT_EQ(handlerRuns, 0);
    EXPECT_EQ(otherRuns, 1);
}

void playDuringHandler() {
    ++handlerRuns;
    // Playing takes time and is itself an operation at which a due handler could start, so it
    // tests the guard against a nested run.
    PlayTune("l64c");
}

TEST_F(EventsTest, NoHandlerInsideTuneOrInsideItself) {
    handlerRuns = 0;
    SetScreenMode(ScreenMode::GraphicsMode);
    StartMinuteTimer(playDuringHandler);
    host.advance(60 * kNanosecondsPerSecond);
    // The tune inside the handler lasts past nothing; a handler inside the
    // handler would recurse.
    ReadKey();
    EXPECT_EQ(handlerRuns, 1);
}

TEST_F(EventsTest, TheHandlerWaitsForTheGraphicsModeToComeBack) {
    handlerRuns = 0;
    SetScreenMode(ScreenMode::GraphicsMode);
    StartMinuteTimer(countRun);
    SetScreenMode(ScreenMode::TextMode);
    host.advance(61 * kNanosecondsPerSecond);
    // The tick came at 60 s in the text mode. It is held, not lost, and runs at the first read
    // after the graphics mode is back.
    ReadKey();
    EXPECT_EQ(handlerRuns, 0);
    SetScreenMode(ScreenMode::GraphicsMode);
    ReadKey();
    EXPECT_EQ(handlerRuns, 1);
}

TEST_F(EventsTest, TheTunePlaysThirteenNotesInAboutEightTenthsOfASecond) {
    machine.attachAudio(&host);
    machine::Nanoseconds start = host.now();
    // The string has 13 notes, each a 32nd. At 0.0625 s a note they take 0.8125 s.
    PlayTune("l32cdefgabagfedc");
    double seconds = static_cast<double>(host.now() - start) * 1e-9;
    EXPECT_NEAR(seconds, 13 * 0.0625, 0.002);
    // An ASSERT, because the loop below relies on there being at least one start to index from.
    ASSERT_EQ(host.audioStarts.size(), 13u);
    for (std::size_t i = 1; i < host.audioStarts.size(); ++i)
        EXPECT_NEAR(static_cast<double>(host.audioStarts[i] - host.audioStarts[i - 1]) * 1e-9, 0.0625, 1e-6);
    // Each note sounds for 7/8 of its length.
    EXPECT_NEAR(static_cast<double>(host.audio.size()) / 2.0 / machine::kAudioRateHz, 13 * 0.0625 * 7 / 8, 0.002);
}

TEST_F(EventsTest, CtrlBreakIsNoticedAtTheNextOperation) {
    machine.keyboard.press({'a', 0});
    machine.keyboard.pressCtrlBreak();
    // Asking for the time does not touch the keys, yet it still reports the break.
    EXPECT_EQ(test::failureOf([] { TimeOfDay(); }), Failure::Break);
    // The break also throws away the 'a' typed before it.
    EXPECT_TRUE(machine.keyboard.empty());
}

TEST_F(EventsTest, AnIdleLoopSleepsInsteadOfSpinning) {
    // A loop that finds nothing new sleeps to the next event every few
    // dozen passes instead of spinning through a tick's worth of polls.
    for (int pass = 0; pass < 6400; ++pass) {
        ReadKey();
        TimeOfDay();
    }
    // About one wait is expected for every kIdlePolls passes; the 2 leaves room at the start and
    // the end.
    EXPECT_GE(host.waits, 6400 / platform::IdleWatch::kIdlePolls - 2);
    EXPECT_GT(host.now(), 4 * kNanosecondsPerSecond);
}

TEST_F(EventsTest, DrawingBetweenPollsIsNotWaiting) {
    SetScreenMode(ScreenMode::GraphicsMode);
    for (int pass = 0; pass < 1000; ++pass) {
        ReadKey();
        // The colour alternates between 0 and 1, so from the second pass on each fill really
        // changes the screen.
        FillBox(0, 0, 1, 1, static_cast<std::int16_t>(pass % 2));
    }
    // A thousand reads found no key, far more than would bring on a sleep in an idle loop, but the
    // drawing between them counts as work.
    EXPECT_EQ(host.waits, 0);
}

TEST_F(EventsTest, PortsAndInterrupts) {
    EXPECT_EQ(PortRead(0x3FF), 0xFF);
    PortWrite(0x3FF, 0x12);
    RegisterSet in, out;
    in.ax = 0x1234;
    InvokeInterrupt(0x80, in, out);
    // This interrupt hands ax back as it was given.
    EXPECT_EQ(out.ax, 0x1234);
    // Interrupt numbers fit in one byte, so 256 is the first illegal one.
    EXPECT_EQ(test::failureOf([&] { InvokeInterrupt(256, in, out); }), Failure::IllegalFunctionCall);
}

}  // namespace
