// The keyboard controller through ports 60h and 64h: the set-1 codes of the
// host's keys with the modifiers they need, one at a time with IRQ 1, the
// key kept beside its make code, and the controller's own commands.
#include "machine/keyboard_controller.h"

#include <gtest/gtest.h>

#include <vector>

#include "machine/change_counters.h"

namespace machine {
namespace {

struct ControllerBench {
    ChangeCounters changes;
    Scheduler scheduler{changes};
    IoBus io;
    InterruptController pic{io};
    Nanoseconds now = 0;
    bool a20 = false;
    KeyboardController controller{io, scheduler, pic, [this] { return now; }, [this](bool on) { a20 = on; }};

    // Every code that comes out, as a program's IRQ 1 handler reads it, with
    // the key beside each make code that carries one.
    struct Out {
        std::vector<std::uint8_t> codes;
        std::vector<Key> keys;
    };
    Out drain() {
        Out out;
        for (int guard = 0; guard < 64; ++guard) {
            if (!(io.read(0x64) & 0x01)) {
                if (controller.drained()) break;
                now += KeyboardController::kCodeGap;
                scheduler.runDue(now);
                continue;
            }
            EXPECT_EQ(pic.requests() & 0x02, 0x02);
            if (controller.dataKey()) out.keys.push_back(*controller.dataKey());
            out.codes.push_back(io.read(0x60));
            EXPECT_EQ(pic.requests() & 0x02, 0);
        }
        return out;
    }
};

TEST(KeyboardController, TypesEachKeyAsMakeAndBreakCodesWithTheModifiersItNeeds) {
    struct Case {
        const char* what;
        Key key;
        std::vector<std::uint8_t> codes;
        Key buffered;
    };
    const Case cases[] = {
        {"a letter from text input", {'a', 0}, {0x1E, 0x9E}, {'a', 0x1E}},
        {"a capital needs Shift", {'A', 0}, {0x2A, 0x1E, 0x9E, 0xAA}, {'A', 0x1E}},
        {"a shifted digit", {'!', 0}, {0x2A, 0x02, 0x82, 0xAA}, {'!', 0x02}},
        {"Ctrl+C", {3, 0x2E}, {0x1D, 0x2E, 0xAE, 0x9D}, {3, 0x2E}},
        {"a control character alone", {1, 0}, {0x1D, 0x1E, 0x9E, 0x9D}, {1, 0x1E}},
        {"Enter is a key of its own", {13, 0x1C}, {0x1C, 0x9C}, {13, 0x1C}},
        {"Alt with a letter", {0, 0x2D}, {0x38, 0x2D, 0xAD, 0xB8}, {0, 0x2D}},
        {"F11 on the wire", {0, 0x85}, {0x57, 0xD7}, {0, 0x85}},
        {"an arrow", {0, 0x48}, {0x48, 0xC8}, {0, 0x48}},
        {"a character no key makes", {0x82, 0}, {0x00}, {0x82, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ControllerBench b;
        b.controller.type(c.key);
        const auto out = b.drain();
        EXPECT_EQ(out.codes, c.codes);
        ASSERT_EQ(out.keys.size(), 1u);
        EXPECT_EQ(out.keys[0].character, c.buffered.character);
        EXPECT_EQ(out.keys[0].scanCode, c.buffered.scanCode);
    }
}

TEST(KeyboardController, GivesTheNextCodeOnlyAMomentAfterTheOneBeforeWasRead) {
    ControllerBench b;
    b.controller.type({'A', 0});
    EXPECT_EQ(b.io.read(0x60), 0x2A);
    // A handler that reads again, or chains on to the BIOS, reads the same code.
    EXPECT_EQ(b.io.read(0x60), 0x2A);
    EXPECT_EQ(b.io.read(0x64) & 0x01, 0);
    b.now += KeyboardController::kCodeGap - 1;
    b.scheduler.runDue(b.now);
    EXPECT_EQ(b.io.read(0x64) & 0x01, 0);
    b.now += 1;
    b.scheduler.runDue(b.now);
    EXPECT_EQ(b.io.read(0x64) & 0x01, 1);
    EXPECT_EQ(b.io.read(0x60), 0x1E);
}

TEST(KeyboardController, TakesTheHostsKeysAndCtrlBreakOneAtATime) {
    ControllerBench b;
    Keyboard keyboard(b.changes);
    keyboard.press({'x', 0});
    keyboard.press({'y', 0});
    keyboard.pressCtrlBreak();
    std::vector<std::uint8_t> codes;
    for (int i = 0; i < 4; ++i) {
        b.controller.takeFrom(keyboard);
        const auto out = b.drain();
        codes.insert(codes.end(), out.codes.begin(), out.codes.end());
    }
    const std::vector<std::uint8_t> expected = {0x1D, 0xE0, 0x46, 0xE0, 0xC6, 0x9D, 0x2D, 0xAD, 0x15, 0x95};
    EXPECT_EQ(codes, expected);
    EXPECT_TRUE(keyboard.empty());
}

TEST(KeyboardController, AnswersTheCommandsAProgramSends) {
    ControllerBench b;
    // Self-test, then the A20 gate through the output port.
    b.io.write(0x64, 0xAA);
    EXPECT_EQ(b.io.read(0x64) & 0x09, 0x09);
    EXPECT_EQ(b.io.read(0x60), 0x55);
    b.io.write(0x64, 0xD1);
    b.io.write(0x60, 0xDF);
    EXPECT_TRUE(b.a20);
    b.io.write(0x64, 0xD0);
    EXPECT_EQ(b.io.read(0x60) & 0x02, 0x02);
    // The keyboard acknowledges its lights and their byte.
    b.io.write(0x60, 0xED);
    b.io.write(0x60, 0x02);
    EXPECT_EQ(b.drain().codes, (std::vector<std::uint8_t>{0xFA, 0xFA}));
    EXPECT_EQ(b.pic.requests() & 0x02, 0);
}

TEST(KeyboardController, HoldsOnlyItsTwoPortsAndOnlyWhileItExists) {
    ChangeCounters changes;
    Scheduler scheduler(changes);
    IoBus io;
    InterruptController pic(io);
    // Port 61h, between the two, is the timer chip's.
    PortClaim between = io.claim(0x61, 3, [](std::uint16_t) { return std::uint8_t{0x42}; }, nullptr);
    {
        KeyboardController controller(io, scheduler, pic, [] { return Nanoseconds{0}; }, nullptr);
        EXPECT_EQ(io.read(0x61), 0x42);
        EXPECT_EQ(io.read(0x64) & 0x04, 0x04);
        controller.type({'a', 0});
        EXPECT_EQ(pic.requests() & 0x02, 0x02);
    }
    EXPECT_EQ(io.read(0x64), 0xFF);
    EXPECT_EQ(pic.requests() & 0x02, 0);
    EXPECT_TRUE(scheduler.empty());
}

}  // namespace
}  // namespace machine
