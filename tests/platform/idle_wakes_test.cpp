// What wakes a loop that polls without finding anything new: only what can
// change the answer of one of its polls, the minute event, Ctrl+Break and
// the end of the program.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/dos_services.h"
#include "platform/machine_services.h"
#include "support/platform_fixture.h"

namespace {

using machine::kNanosecondsPerSecond;
constexpr machine::Nanoseconds kMillisecond = 1'000'000;

// A host whose waits end early, as a window's do when input comes: every
// millisecond `input` runs and the wait returns.
class BusyHost : public test::FakeHost {
public:
    void waitUntil(host::Nanoseconds deadline, host::InputDelivery) override {
        ++waits;
        const host::Nanoseconds step = now() + kMillisecond;
        advance((deadline < step ? deadline : step) - now());
        if (input) input();
    }
    std::function<void()> input;
};

class IdleWakesTest : public ::testing::Test {
protected:
    IdleWakesTest() { platform::installRuntime(&runtime); }
    ~IdleWakesTest() override { platform::installRuntime(nullptr); }

    // Runs `pass` until a second of machine time has gone; returns the passes.
    int passesInASecond(const std::function<void()>& pass) {
        const machine::Nanoseconds end = host.now() + kNanosecondsPerSecond;
        int passes = 0;
        while (host.now() < end) {
            pass();
            ++passes;
        }
        return passes;
    }
    void moveMouse() {
        ++moves;
        machine.mouse.movePointer(moves % 600, 100);
    }
    void typeKey() { machine.keyboard.press({'a', 0}); }

    machine::Machine machine;
    BusyHost host;
    platform::Runtime runtime{machine, host, {}};
    int moves = 0;
};

void mouseStatus() {
    RegisterSet in, out;
    in.ax = 3;
    InvokeInterrupt(0x33, in, out);
}

TEST_F(IdleWakesTest, InputThatCannotChangeAnAnswerDoesNotWakeTheLoop) {
    // Input comes every millisecond. A loop that sleeps through it passes a
    // few dozen times per change of its answers: 18 or 19 ticks of the
    // clock, or one or two seconds of the time of day, in a second.
    constexpr int kPollsAfterAWake = platform::IdleWatch::kIdlePolls + 1;
    struct Case {
        const char* name;
        void (*pass)();
        bool keys;  // else the mouse moves
        int mostPasses;
    };
    const Case cases[] = {
        {"the clock, the mouse moving", [] { SecondsSinceMidnight(); }, false, 20 * kPollsAfterAWake},
        {"the clock, keys typed", [] { SecondsSinceMidnight(); }, true, 20 * kPollsAfterAWake},
        {"the time of day and the keys, the mouse moving",
         [] {
             TimeOfDay();
             ReadKey();
         },
         false, 3 * kPollsAfterAWake},
        {"the mouse, keys typed",
         [] {
             mouseStatus();
             TimeOfDay();
         },
         true, 3 * kPollsAfterAWake},
    };
    for (const Case& c : cases) {
        host.input = [&] { c.keys ? typeKey() : moveMouse(); };
        const int passes = passesInASecond(c.pass);
        EXPECT_LE(passes, c.mostPasses) << c.name;
        machine.keyboard.discardAll();
    }
}

TEST_F(IdleWakesTest, InputThatChangesAnAnswerWakesTheLoopEachTime) {
    host.input = [&] { moveMouse(); };
    moves = 0;
    const int mousePasses = passesInASecond([] {
        mouseStatus();
        ReadKey();
    });
    EXPECT_GE(mousePasses, moves);

    // Each key is taken at once.
    host.input = [&] { typeKey(); };
    int keys = 0;
    const machine::Nanoseconds end = host.now() + kNanosecondsPerSecond / 10;
    while (host.now() < end) keys += ReadKey().empty() ? 0 : 1;
    EXPECT_GE(keys, 90);
}

TEST_F(IdleWakesTest, TheDesktopLoopWakesOnceASecondAndSeesEverySecond) {
    test::FakeHost quiet;
    platform::Runtime r(machine, quiet, {});
    platform::installRuntime(&r);
    std::set<std::string> seen;
    const machine::Nanoseconds end = quiet.now() + 70 * kNanosecondsPerSecond;
    while (quiet.now() < end) {
        seen.insert(TimeOfDay());
        ReadKey();
        mouseStatus();
    }
    for (int second = 0; second < 70; ++second) {
        const std::string text = "12:0" + std::to_string(second / 60) + ":" + std::to_string(second % 60 / 10) +
                                 std::to_string(second % 10);
        EXPECT_EQ(seen.count(text), 1u) << text;
    }
    // Once a second, where a wake at every tick of the clock would be 1274.
    EXPECT_LE(quiet.waits, 2 * 70);
    platform::installRuntime(&runtime);
}

TEST_F(IdleWakesTest, BreakEndsALoopThatOnlyWatchesTheClock) {
    int waits = 0;
    host.input = [&] {
        if (++waits == 100) machine.keyboard.pressCtrlBreak();
    };
    const machine::Nanoseconds start = host.now();
    const auto failure = test::failureOf([] {
        for (;;) SecondsSinceMidnight();
    });
    EXPECT_EQ(failure, Failure::Break);
    EXPECT_LT(host.now() - start, 110 * kMillisecond);
}

TEST_F(IdleWakesTest, WaitForKeyWakesForAKeyOnly) {
    int waits = 0;
    host.input = [&] {
        ++waits;
        moveMouse();
        if (waits == 300) typeKey();
    };
    WaitForKey();
    EXPECT_EQ(waits, 300);
    EXPECT_EQ(ReadKey(), "a");
}

}  // namespace
