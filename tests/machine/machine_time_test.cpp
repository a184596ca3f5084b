// Audio frames and machine time: one rule, frame f begins at the first
// nanosecond at or after f / 44100 s, from which every conversion follows.
#include <gtest/gtest.h>

#include <random>

#include "machine/machine_time.h"

namespace {

using machine::firstFrameFrom;
using machine::frameAt;
using machine::nanosecondsOfFrames;
using machine::Nanoseconds;

TEST(MachineTimeTest, FramesBeginAtTheFirstNanosecondOfTheirTime) {
    struct Case {
        std::uint64_t frame;
        Nanoseconds begins;
    };
    // 1 / 44100 s is 22675.73 ns.
    for (Case c : {Case{0, 0}, Case{1, 22'676}, Case{2, 45'352}, Case{3, 68'028}, Case{44'099, 999'977'325},
                   Case{44'100, 1'000'000'000}, Case{44'101, 1'000'022'676},
                   Case{86'400ull * 44'100 * 365, 86'400ull * 365 * 1'000'000'000}}) {
        EXPECT_EQ(nanosecondsOfFrames(c.frame), c.begins) << c.frame;
        EXPECT_EQ(frameAt(c.begins), c.frame) << c.frame;
        EXPECT_EQ(firstFrameFrom(c.begins), c.frame) << c.frame;
        if (c.frame == 0) continue;
        // A nanosecond earlier the frame before still sounds, and this one is the next to begin.
        EXPECT_EQ(frameAt(c.begins - 1), c.frame - 1) << c.frame;
        EXPECT_EQ(firstFrameFrom(c.begins - 1), c.frame) << c.frame;
        EXPECT_EQ(firstFrameFrom(c.begins + 1), c.frame + 1) << c.frame;
    }
}

TEST(MachineTimeTest, ConversionsAgreeWithTheRuleEverywhere) {
    // Times spread from the first second to centuries: near the top, a
    // product of time and rate would overflow 64 bits.
    std::mt19937_64 random(2000);
    for (int i = 0; i < 20'000; ++i) {
        const Nanoseconds t = random() >> (1 + i % 40);
        const std::uint64_t f = frameAt(t);
        EXPECT_LE(nanosecondsOfFrames(f), t);
        EXPECT_GT(nanosecondsOfFrames(f + 1), t);
        const std::uint64_t first = firstFrameFrom(t);
        EXPECT_GE(nanosecondsOfFrames(first), t);
        if (first > 0) {
            EXPECT_LT(nanosecondsOfFrames(first - 1), t);
        }
    }
}

}  // namespace
