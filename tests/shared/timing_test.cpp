// Waits and elapsed times on SecondsSinceMidnight, by day and across midnight.
#include <gtest/gtest.h>

#include "platform/dos_services.h"
#include "platform/runtime.h"
#include "shared/timing.h"
#include "support/fake_host.h"

namespace {

constexpr double kTickSeconds = 1 / machine::kTicksPerSecond;

// Runs `body` on a fresh machine whose clock starts `secondsBeforeMidnight`
// before midnight; returns the machine seconds it took.
template <typename Body>
double secondsTaken(double secondsBeforeMidnight, Body&& body) {
    machine::Machine machine;
    test::FakeHost host(kSecondsPerDay - secondsBeforeMidnight);
    host.attach(machine);
    platform::Runtime runtime(machine, host, {});
    platform::installRuntime(&runtime);
    const machine::Nanoseconds begin = host.now();
    body(host);
    const double seconds = static_cast<double>(host.now() - begin) * 1e-9;
    platform::installRuntime(nullptr);
    return seconds;
}

TEST(ElapsedSecondsTest, WrapsOnceAtMidnight) {
    struct Case {
        float start, now, elapsed;
    };
    for (Case c : {Case{100.0f, 100.5f, 0.5f}, Case{100.0f, 100.0f, 0.0f}, Case{86399.5f, 0.5f, 1.0f},
                   Case{86399.99f, 0.0f, 0.01f}, Case{0.0f, 86399.0f, 86399.0f}})
        EXPECT_NEAR(ElapsedSeconds(c.start, c.now), c.elapsed, 0.005) << c.start << " to " << c.now;
}

TEST(TimingTest, DelayLastsItsSecondsToTheTickByDayAndAcrossMidnight) {
    struct Case {
        double beforeMidnight;
        float seconds;
        double atLeast;
    };
    // The clock moves in ticks and reads in hundredths, so a wait ends at a
    // tick and may fall up to a tick short in real time. The clock's day is
    // 0.15 s short of 86400 s, and a wait across midnight that much shorter.
    for (Case c : {Case{3600, 0.5f, 0.5 - kTickSeconds - 0.01}, Case{3600, 0.01f, 0}, Case{0.02, 0.01f, 0},
                   Case{0.3, 0.5f, 0.5 - kTickSeconds - 0.16}}) {
        const double taken = secondsTaken(c.beforeMidnight, [&](test::FakeHost&) { Delay(c.seconds); });
        EXPECT_GT(taken, c.atLeast) << c.beforeMidnight << " s before midnight, " << c.seconds << " s";
        EXPECT_LT(taken, c.seconds + 2 * kTickSeconds) << c.beforeMidnight << " s before midnight, " << c.seconds;
    }
}

TEST(TimingTest, SecondsSinceKeepsGrowingPastMidnight) {
    float elapsed = 0;
    secondsTaken(0.1, [&](test::FakeHost& host) {
        const float start = SecondsSinceMidnight();
        host.advance(machine::secondsToNanoseconds(0.5));
        elapsed = SecondsSince(start);
    });
    EXPECT_NEAR(elapsed, 0.5, kTickSeconds + 0.01);
}

}  // namespace
