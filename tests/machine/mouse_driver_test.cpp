// The mouse driver through interrupt 33h: every change of the buttons
// reaches a program that reads the status (function 3), however quickly the
// changes came between two of its reads, and a status read reports it until
// the caller takes it.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "machine/machine.h"

namespace {

using machine::MouseButton;
// The reads after which these tests take a reported change, as a caller
// would that reads the status several times in a pass.
constexpr int kN = 3;

struct Status {
    std::uint16_t buttons;
    int x, y;
    bool operator==(const Status&) const = default;
};

// One status reported by `reads` reads in a row.
struct Reported {
    Status status;
    int reads;
    bool operator==(const Reported&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Reported& r) {
    return out << r.reads << " x buttons " << r.status.buttons << " at " << r.status.x << "," << r.status.y;
}

Status readStatus(machine::Machine& m) {
    machine::RegisterSet r;
    r.ax = 3;
    m.interrupts.invoke(machine::MouseDriver::kVector, r);
    return {r.bx, r.cx, r.dx};
}

// What `reads` status reads in a row report, as runs of the same status,
// read by a caller that takes each change after kN reads of it.
std::vector<Reported> runsOf(machine::Machine& m, int reads) {
    std::vector<Reported> runs;
    std::uint64_t change = 0;
    int changeReads = 0;
    for (int i = 0; i < reads; ++i) {
        const Status status = readStatus(m);
        if (m.mouse.changeQueued()) {
            if (m.mouse.reportedChange() != change) {
                change = m.mouse.reportedChange();
                changeReads = 0;
            }
            if (++changeReads == kN) m.mouse.takeReportedChange();
        }
        if (!runs.empty() && runs.back().status == status) ++runs.back().reads;
        else runs.push_back({status, 1});
    }
    return runs;
}

TEST(MouseDriverTest, EveryChangeOfTheButtonsIsReportedInOrderByReadsOfItsOwn) {
    using Act = std::function<void(machine::Machine&)>;
    const Act pressLeft = [](machine::Machine& m) { m.pressButton(MouseButton::Left); };
    const Act releaseLeft = [](machine::Machine& m) { m.releaseButton(MouseButton::Left); };
    const Act pressRight = [](machine::Machine& m) { m.pressButton(MouseButton::Right); };
    const Act releaseRight = [](machine::Machine& m) { m.releaseButton(MouseButton::Right); };
    const Act moveAway = [](machine::Machine& m) { m.movePointer(600, 400); };
    const Status upHere{0, 100, 50}, leftHere{1, 100, 50};
    struct Case {
        const char* what;
        std::vector<Act> changes;  // between two reads, the pointer at (100, 50)
        std::vector<Reported> runs;     // of 5N reads after them
    };
    const Case cases[] = {
        {"nothing", {}, {{upHere, 5 * kN}}},
        {"a press", {pressLeft}, {{leftHere, 5 * kN}}},
        {"a quick click", {pressLeft, releaseLeft}, {{leftHere, kN}, {upHere, 4 * kN}}},
        // The press and the release are reported where they were made.
        {"a click, then away", {pressLeft, releaseLeft, moveAway}, {{leftHere, kN}, {upHere, kN}, {{0, 600, 400}, 3 * kN}}},
        {"a press, then away", {pressLeft, moveAway}, {{leftHere, kN}, {{1, 600, 400}, 4 * kN}}},
        {"a double click", {pressLeft, releaseLeft, pressLeft, releaseLeft},
         {{leftHere, kN}, {upHere, kN}, {leftHere, kN}, {upHere, 2 * kN}}},
        {"both buttons", {pressLeft, pressRight, releaseLeft, releaseRight},
         {{leftHere, kN}, {{3, 100, 50}, kN}, {{2, 100, 50}, kN}, {upHere, 2 * kN}}},
        {"a release of a button that is up", {releaseRight}, {{upHere, 5 * kN}}},
    };
    for (const Case& c : cases) {
        machine::Machine m;
        m.movePointer(100, 50);
        readStatus(m);
        for (const Act& change : c.changes) change(m);
        EXPECT_EQ(runsOf(m, 5 * kN), c.runs) << c.what;
    }
}

TEST(MouseDriverTest, APressHeldLongerThanItsReadsIsReportedAsItIs) {
    machine::Machine m;
    m.movePointer(100, 50);
    m.pressButton(MouseButton::Left);
    EXPECT_EQ(runsOf(m, 2 * kN), (std::vector<Reported>{{{1, 100, 50}, 2 * kN}}));
    // The release comes after the press was reported fully: at once.
    m.releaseButton(MouseButton::Left);
    m.movePointer(10, 10);
    EXPECT_EQ(runsOf(m, 2 * kN), (std::vector<Reported>{{{0, 100, 50}, kN}, {{0, 10, 10}, kN}}));
}

TEST(MouseDriverTest, ManyChangesBeforeAReadAreBoundedAndEndWithTheButtonsAsTheyAre) {
    machine::Machine m;
    for (int i = 0; i < 1000; ++i) {
        m.pressButton(MouseButton::Left);
        m.releaseButton(MouseButton::Left);
    }
    m.pressButton(MouseButton::Right);
    const std::vector<Reported> runs = runsOf(m, 200 * kN);
    ASSERT_FALSE(runs.empty());
    EXPECT_LT(runs.size(), 100u);
    EXPECT_EQ(runs.back().status.buttons, 2);
}

TEST(MouseDriverTest, AChangeIsReportedUntilTheCallerTakesIt) {
    machine::Machine m;
    m.movePointer(100, 50);
    m.pressButton(MouseButton::Left);
    m.releaseButton(MouseButton::Left);
    m.movePointer(10, 10);
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(readStatus(m), (Status{1, 100, 50}));
    const std::uint64_t press = m.mouse.reportedChange();
    m.mouse.takeReportedChange();
    EXPECT_GT(m.mouse.reportedChange(), press);
    EXPECT_EQ(readStatus(m), (Status{0, 100, 50}));
    m.mouse.takeReportedChange();
    EXPECT_FALSE(m.mouse.changeQueued());
    EXPECT_EQ(readStatus(m), (Status{0, 10, 10}));
}

TEST(MouseDriverTest, AResetForgetsTheChangesNotYetReported) {
    machine::Machine m;
    m.pressButton(MouseButton::Left);
    m.releaseButton(MouseButton::Left);
    machine::RegisterSet reset;
    reset.ax = 0;
    m.interrupts.invoke(machine::MouseDriver::kVector, reset);
    EXPECT_EQ(reset.ax, 0xFFFF);
    EXPECT_EQ(readStatus(m).buttons, 0);
}

}  // namespace
