// INT 33h for DOS programs on the machine's mouse driver: the position in
// each mode's coordinates, ranges, motion, and the program's own handler
// entered between slices with every register given back after.
#include "machine/bios/mouse_bios.h"

#include <gtest/gtest.h>

#include "machine/bios/bios_data_area.h"
#include "program_bench.h"

namespace machine::bios {
namespace {

struct MousePc : testing::ProgramBench {
    InterruptTable table;
    MouseDriver driver{table, changes};
    MouseBios bios{cpu, driver};
    void setMode(std::uint8_t mode) { cpu.writeByte(kDataSegment, bda::kVideoMode, mode); }
    void runWithHandler(Nanoseconds span) {
        runFor(span, [this] {
            if (bios.pending()) bios.callHandler(cpu);
        });
    }
    cpu::Stop runFor(Nanoseconds span, auto between) { return runUntil(now + span, between); }
};

TEST(MouseBios, GivesThePointerInTheCoordinatesOfTheProgramsMode) {
    struct Case {
        const char* what;
        std::uint8_t mode;
        int screenX, screenY;
        std::uint16_t x, y;
    };
    const Case cases[] = {
        {"640 x 480", 0x12, 333, 401, 333, 401},
        {"320 x 200 doubled in the middle", 0x13, 333, 241, 332, 100},
        {"above the 200 lines", 0x13, 10, 5, 10, 0},
        {"80 x 25 text in cells", 0x03, 333, 241, 328, 96},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MousePc pc;
        pc.setMode(c.mode);
        EXPECT_EQ(pc.interrupt(0x33, {.ax = 0}).ax, 0xFFFF);
        pc.driver.movePointer(c.screenX, c.screenY);
        const auto status = pc.interrupt(0x33, {.ax = 3});
        EXPECT_EQ(status.cx, c.x);
        EXPECT_EQ(status.dx, c.y);
    }
}

TEST(MouseBios, SetsThePositionWithinItsRangesAndCountsTheMotion) {
    MousePc pc;
    pc.setMode(0x12);
    pc.interrupt(0x33, {.ax = 0});
    pc.interrupt(0x33, {.ax = 7, .cx = 100, .dx = 200});
    pc.interrupt(0x33, {.ax = 8, .cx = 50, .dx = 60});
    pc.interrupt(0x33, {.ax = 4, .cx = 500, .dx = 0});
    auto status = pc.interrupt(0x33, {.ax = 3});
    EXPECT_EQ(status.cx, 200);
    EXPECT_EQ(status.dx, 50);
    EXPECT_EQ(pc.driver.x(), 200);
    pc.interrupt(0x33, {.ax = 0x0B});
    pc.driver.movePointer(190, 70);
    const auto motion = pc.interrupt(0x33, {.ax = 0x0B});
    EXPECT_EQ(static_cast<std::int16_t>(motion.cx), -10);
    EXPECT_EQ(static_cast<std::int16_t>(motion.dx), 20);
    // A click between two reads is seen by both.
    pc.driver.setButtons(1);
    pc.driver.setButtons(0);
    EXPECT_EQ(pc.interrupt(0x33, {.ax = 3}).bx, 1);
    EXPECT_EQ(pc.interrupt(0x33, {.ax = 3}).bx, 0);
}

TEST(MouseBios, SaysOnceOfEachFunctionItDoesNotAnswer) {
    MousePc pc;
    std::vector<std::uint16_t> told;
    pc.bios.setUnbuilt([&](std::uint8_t vector, std::uint16_t function) {
        EXPECT_EQ(vector, 0x33);
        told.push_back(function);
    });
    for (const std::uint16_t function : std::vector<std::uint16_t>{0x05, 0x24, 0x05, 0x09, 0x03})
        pc.interrupt(0x33, {.ax = function});
    EXPECT_EQ(told, (std::vector<std::uint16_t>{0x05, 0x09}));
}

TEST(MouseBios, GivesTheShellItsPointerBackAsTheProgramFoundIt) {
    testing::ProgramBench pc;
    InterruptTable table;
    MouseDriver driver(table, pc.changes);
    driver.movePointer(300, 200);
    driver.setButtons(1);
    const int shownBefore = driver.hideCount();
    {
        MouseBios bios(pc.cpu, driver);
        pc.cpu.writeByte(kDataSegment, bda::kVideoMode, 0x12);
        pc.interrupt(0x33, {.ax = 0});
        pc.interrupt(0x33, {.ax = 1});
        pc.interrupt(0x33, {.ax = 1});
        pc.interrupt(0x33, {.ax = 4, .cx = 10, .dx = 10});
        driver.setButtons(0);
        driver.setButtons(2);
    }
    EXPECT_EQ(driver.hideCount(), shownBefore);
    EXPECT_EQ(driver.x(), 300);
    EXPECT_EQ(driver.y(), 200);
    // The program's reset dropped the shell's own press; its clicks go with it.
    EXPECT_FALSE(driver.changeQueued());
    EXPECT_EQ(driver.buttons(), 2);
}

// Sets a handler for every event that logs AX, BX, CX and DX at
// 1000:0104-010Ah (calls at 0102h) and clobbers SI; the main loop halts if
// its SI ever changes.
const std::vector<std::uint8_t> kHandlerProgram = {
    0x0e, 0x07, 0xba, 0x19, 0x00, 0xb9, 0x1f, 0x00, 0xb8, 0x0c, 0x00, 0xcd, 0x33, 0xbe, 0x34, 0x12, 0x81, 0xfe,
    0x34, 0x12, 0x75, 0x02, 0xeb, 0xf8, 0xf4, 0x2e, 0xff, 0x06, 0x02, 0x01, 0x2e, 0xa3, 0x04, 0x01, 0x2e, 0x89,
    0x1e, 0x06, 0x01, 0x2e, 0x89, 0x0e, 0x08, 0x01, 0x2e, 0x89, 0x16, 0x0a, 0x01, 0xbe, 0x00, 0x00, 0xcb,
};

TEST(MouseBios, CallsTheProgramsHandlerForEachChangeAndGivesItsRegistersBack) {
    MousePc pc;
    pc.setMode(0x12);
    pc.start(kHandlerProgram);
    pc.runWithHandler(1'000'000);
    EXPECT_EQ(pc.programWord(0x102), 0);
    struct Step {
        const char* what;
        int x, y;
        std::uint16_t buttons;
        std::uint16_t events;
    };
    const Step steps[] = {
        {"a move", 100, 200, 0, MouseBios::Moved},
        {"a press where it is", 100, 200, 1, MouseBios::LeftDown},
        {"moved and released", 120, 200, 0, MouseBios::Moved | MouseBios::LeftUp},
        {"the right button", 120, 200, 2, MouseBios::RightDown},
    };
    std::uint16_t calls = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        pc.driver.movePointer(s.x, s.y);
        pc.driver.setButtons(s.buttons);
        pc.runWithHandler(1'000'000);
        EXPECT_EQ(pc.programWord(0x102), ++calls);
        EXPECT_EQ(pc.programWord(0x104), s.events);
        EXPECT_EQ(pc.programWord(0x106), s.buttons);
        EXPECT_EQ(pc.programWord(0x108), s.x);
        EXPECT_EQ(pc.programWord(0x10A), s.y);
        EXPECT_FALSE(pc.cpu.halted());
        EXPECT_EQ(pc.cpu.segment(cpu::CS), pc.kCode);
    }
    EXPECT_EQ(pc.cpu.reg(cpu::SP), 0x8000);
}

// Sets a handler for a left press that counts its calls at 1000:0100, then
// halts with interrupts on until it has been called; past that HLT it
// writes 1 at 0102h and halts for good.
const std::vector<std::uint8_t> kHaltingProgram = {
    0x0e, 0x07, 0xba, 0x1f, 0x00, 0xb9, 0x02, 0x00, 0xb8, 0x0c, 0x00, 0xcd, 0x33, 0xfb, 0xf4, 0x83, 0x3e, 0x00, 0x01,
    0x00, 0x74, 0xf8, 0xc7, 0x06, 0x02, 0x01, 0x01, 0x00, 0xf4, 0xeb, 0xfd, 0x2e, 0xff, 0x06, 0x00, 0x01, 0xcb,
};

TEST(MouseBios, AHaltedProgramsHandlerIsCalledAndItGoesOnPastItsHalt) {
    MousePc pc;
    pc.setMode(0x12);
    pc.start(kHaltingProgram);
    pc.runWithHandler(1'000'000);
    EXPECT_TRUE(pc.cpu.halted());
    EXPECT_EQ(pc.programWord(0x100), 0);
    pc.driver.setButtons(1);
    // Entered after the slice the press came in; run in the next.
    pc.runWithHandler(1'000'000);
    EXPECT_FALSE(pc.cpu.halted());
    pc.runWithHandler(1'000'000);
    EXPECT_EQ(pc.programWord(0x100), 1);
    EXPECT_EQ(pc.programWord(0x102), 1);
    EXPECT_TRUE(pc.cpu.halted());
    EXPECT_EQ(pc.cpu.reg(cpu::SP), 0x8000);
}

}  // namespace
}  // namespace machine::bios
