// The pacer that the window and the page share: a changed picture at most
// 60 times a second and the last change always shown, a wait that sleeps
// until the earliest thing it owes and never past its deadline, and input
// that ends a wait before a present can hold it up.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "host/common/frame_pacer.h"

namespace {

using host::FramePacer;
using machine::kNever;
using machine::Nanoseconds;

constexpr Nanoseconds kMs = 1'000'000;

// A host on a virtual clock whose picture changes every `changeEvery` and
// whose input arrives at `inputAt`; each sleep jumps the clock to its wake,
// or to the input or the next change of the picture when one comes first.
class FakeHost : public host::PacedHost {
public:
    Nanoseconds t = 0;
    Nanoseconds changeEvery = kNever;
    Nanoseconds inputAt = kNever;
    std::optional<Nanoseconds> soundIn;
    std::vector<Nanoseconds> presents;
    std::vector<Nanoseconds> sleeps;  // the wake of each

    long changesUpTo(Nanoseconds at) const { return changeEvery == kNever ? 0 : static_cast<long>(at / changeEvery) + 1; }

    Nanoseconds now() override { return t; }
    bool turnEndsWait() override { return t >= inputAt; }
    bool framePending() override { return changesUpTo(t) != shown_; }
    void present() override {
        presents.push_back(t);
        shown_ = changesUpTo(t);
    }
    std::optional<Nanoseconds> soundDueIn() override { return soundIn; }
    Nanoseconds ownWake(Nanoseconds) override { return kNever; }
    void sleep(Nanoseconds from, Nanoseconds wake) override {
        EXPECT_GE(wake, from);
        sleeps.push_back(wake);
        const Nanoseconds nextChange = changeEvery == kNever ? kNever : (from / changeEvery + 1) * changeEvery;
        t = std::min({wake, std::max(inputAt, from), nextChange});
    }

private:
    long shown_ = 0;
};

TEST(FramePacerTest, AWaitWakesForTheEarliestOfWhatItOwes) {
    struct Case {
        const char* what;
        Nanoseconds deadline;
        bool pending;
        std::optional<Nanoseconds> soundIn;
        Nanoseconds ownWake;
        Nanoseconds wake;
    };
    // At t = 100 ms, the last present at 95 ms: the next may come at 95 ms + 1/60 s.
    const Nanoseconds t = 100 * kMs, nextPresent = 95 * kMs + FramePacer::kFrameInterval;
    for (const Case& c : {
             Case{"the deadline", 130 * kMs, false, std::nullopt, kNever, 130 * kMs},
             Case{"never longer than a second", kNever, false, std::nullopt, kNever, t + FramePacer::kLongestSleep},
             Case{"a pending picture's next present", 130 * kMs, true, std::nullopt, kNever, nextPresent},
             Case{"sound to hand over", 130 * kMs, true, 3 * kMs, kNever, 103 * kMs},
             Case{"the host's own reason", 130 * kMs, false, std::nullopt, 104 * kMs, 104 * kMs},
             Case{"a deadline already passed", 90 * kMs, true, std::nullopt, kNever, t},
         }) {
        FakeHost fake;
        fake.t = 95 * kMs;
        fake.changeEvery = kMs;
        FramePacer pacer;
        pacer.presentIfDue(fake, fake.t);
        ASSERT_EQ(fake.presents.size(), 1u);
        EXPECT_EQ(pacer.wakeAt(t, c.deadline, c.pending, c.soundIn, c.ownWake), c.wake) << c.what;
    }
}

TEST(FramePacerTest, APictureChangingAllTheTimeIsShownSixtyTimesASecondAndLastAtTheEnd) {
    FakeHost fake;
    fake.changeEvery = kMs;
    FramePacer pacer;
    const Nanoseconds deadline = 1000 * kMs;
    pacer.wait(fake, deadline);
    EXPECT_EQ(fake.t, deadline);
    ASSERT_FALSE(fake.presents.empty());
    EXPECT_EQ(fake.presents.front(), 0) << "the first change is shown at once";
    for (std::size_t i = 1; i < fake.presents.size(); ++i)
        EXPECT_GE(fake.presents[i] - fake.presents[i - 1], FramePacer::kFrameInterval) << "present " << i;
    EXPECT_GE(fake.presents.size(), 59u);
    EXPECT_LE(fake.presents.size(), 61u);
    for (const Nanoseconds wake : fake.sleeps) EXPECT_LE(wake, deadline);
}

TEST(FramePacerTest, InputEndsAWaitBeforeAPresentCanHoldItUp) {
    FakeHost fake;
    fake.changeEvery = 10 * kMs;
    fake.inputAt = 25 * kMs;
    FramePacer pacer;
    pacer.wait(fake, 1000 * kMs);
    EXPECT_EQ(fake.t, 25 * kMs);
    // Shown at 0 and at 1/60 s; the change at 20 ms waits for its frame
    // interval (33 ms), and the input at 25 ms comes first.
    ASSERT_EQ(fake.presents.size(), 2u);
    EXPECT_EQ(fake.presents[1], FramePacer::kFrameInterval);
}

TEST(FramePacerTest, AnUnchangedPictureIsNotPresentedAndTheWaitSleepsToItsDeadline) {
    FakeHost fake;
    FramePacer pacer;
    pacer.wait(fake, 2500 * kMs);
    EXPECT_TRUE(fake.presents.empty());
    EXPECT_EQ(fake.t, 2500 * kMs);
    // Woken at least every second.
    EXPECT_EQ(fake.sleeps, (std::vector<Nanoseconds>{1000 * kMs, 2000 * kMs, 2500 * kMs}));
}

}  // namespace
