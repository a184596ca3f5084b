// INT 09h and 16h for DOS programs: a program that hooks IRQ 1, reads port
// 60h and chains on while it waits in INT 16h 00h; Shift and control keys
// through the ring; Ctrl+Break; and what DOS's console asks.
#include "machine/bios/keyboard_bios.h"

#include <gtest/gtest.h>

#include "machine/bios/bios_data_area.h"
#include "program_bench.h"

namespace machine::bios {
namespace {

struct KeyboardPc : testing::ProgramBench {
    KeyboardController controller{io, scheduler, pic, clock(), nullptr};
    KeyboardBios bios{cpu, controller, io};
    // Types a key and lets its codes reach the program.
    void typeAndRun(Key key) {
        controller.type(key);
        runFor(20'000'000);
    }
};

// Hooks INT 09h with a handler that logs each code of port 60h at 1000:0110
// (count at 0104h) and chains on to the BIOS; then reads keys with INT 16h
// 00h into 1000:0200 onwards.
const std::vector<std::uint8_t> kKeyLogProgram = {
    0x31, 0xc0, 0x8e, 0xc0, 0xfa, 0x26, 0xa1, 0x24, 0x00, 0xa3, 0x00, 0x01, 0x26, 0xa1, 0x26, 0x00, 0xa3, 0x02,
    0x01, 0x26, 0xc7, 0x06, 0x24, 0x00, 0x2e, 0x00, 0x26, 0x8c, 0x0e, 0x26, 0x00, 0xfb, 0xbf, 0x00, 0x02, 0xb4,
    0x00, 0xcd, 0x16, 0x89, 0x05, 0x83, 0xc7, 0x02, 0xeb, 0xf5, 0x50, 0x53, 0xe4, 0x60, 0x2e, 0x8b, 0x1e, 0x04,
    0x01, 0x2e, 0x88, 0x87, 0x10, 0x01, 0x2e, 0xff, 0x06, 0x04, 0x01, 0x5b, 0x58, 0x2e, 0xff, 0x2e, 0x00, 0x01,
};

TEST(KeyboardBios, AProgramHookingTheKeyInterruptSeesScanCodesAndTheBiosBuffersTheKeys) {
    KeyboardPc pc;
    pc.start(kKeyLogProgram);
    EXPECT_EQ(pc.runFor(10'000'000), cpu::Stop::Waiting);
    pc.typeAndRun({'A', 0});
    pc.typeAndRun({3, 0x2E});
    pc.typeAndRun({'b', 0});
    pc.typeAndRun({0, 0x3B});
    const std::vector<std::uint8_t> codes = {0x2A, 0x1E, 0x9E, 0xAA, 0x1D, 0x2E, 0xAE, 0x9D, 0x30, 0xB0, 0x3B, 0xBB};
    ASSERT_EQ(pc.programWord(0x104), codes.size());
    for (std::size_t i = 0; i < codes.size(); ++i)
        EXPECT_EQ(pc.cpu.readByte(pc.kCode, static_cast<std::uint16_t>(0x110 + i)), codes[i]) << i;
    // Shift and Ctrl made their characters; both are up again.
    const std::uint16_t keys[] = {0x1E41, 0x2E03, 0x3062, 0x3B00};
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(pc.programWord(static_cast<std::uint16_t>(0x200 + 2 * i)), keys[i]);
    EXPECT_EQ(pc.programWord(0x208), 0);
    EXPECT_EQ(pc.cpu.readByte(kDataSegment, bda::kShiftFlags), 0);
    EXPECT_EQ(pc.pic.inService(), 0);
    // Still waiting for the next key, and DOS hears of the Ctrl+C once.
    EXPECT_EQ(pc.runFor(10'000'000), cpu::Stop::Waiting);
    EXPECT_TRUE(pc.bios.takeBreak());
    EXPECT_FALSE(pc.bios.takeBreak());
}

TEST(KeyboardBios, TheRingAnswersLookingReadingAndTheShiftFlags) {
    KeyboardPc pc;
    pc.start({0xfb, 0xf4, 0xeb, 0xfd});
    pc.runFor(1'000'000);
    // Empty: 01h sets ZF.
    pc.interrupt(0x16, {.ax = 0x0100});
    EXPECT_TRUE(pc.cpu.flags() & cpu::flag::ZF);
    pc.start({0xfb, 0xf4, 0xeb, 0xfd});
    pc.typeAndRun({'x', 0});
    pc.start({0xfb, 0xf4, 0xeb, 0xfd});
    const auto look = pc.interrupt(0x16, {.ax = 0x1100});
    EXPECT_FALSE(pc.cpu.flags() & cpu::flag::ZF);
    EXPECT_EQ(look.ax, 0x2D78);
    EXPECT_EQ(pc.interrupt(0x16, {.ax = 0x1000}).ax, 0x2D78);
    pc.interrupt(0x16, {.ax = 0x0100});
    EXPECT_TRUE(pc.cpu.flags() & cpu::flag::ZF);
    // 05h puts a key in; the 16th of 15 places does not fit.
    for (int i = 0; i < 15; ++i) EXPECT_EQ(pc.interrupt(0x16, {.ax = 0x0500, .cx = 0x1C0D}).ax & 0xFF, 0) << i;
    EXPECT_EQ(pc.interrupt(0x16, {.ax = 0x0500, .cx = 0x1C0D}).ax & 0xFF, 1);
    EXPECT_TRUE(pc.bios.keyReady());
    EXPECT_EQ(pc.bios.takeKey(), 0x1C0D);
}

TEST(KeyboardBios, CtrlBreakEmptiesTheRingRaisesItsInterruptAndTellsDos) {
    KeyboardPc pc;
    // Hooks INT 1Bh (and 1Ch) with a counting handler, then halts.
    pc.start({0xfa, 0x31, 0xc0, 0x8e, 0xc0, 0x26, 0xc7, 0x06, 0x70, 0x00, 0x21, 0x00, 0x26,
              0x8c, 0x0e, 0x72, 0x00, 0x26, 0xc7, 0x06, 0x6c, 0x00, 0x21, 0x00, 0x26, 0x8c,
              0x0e, 0x6e, 0x00, 0xfb, 0xf4, 0xeb, 0xfd, 0x2e, 0xff, 0x06, 0x04, 0x01, 0xcf});
    pc.typeAndRun({'q', 0});
    pc.controller.typeCtrlBreak();
    pc.runFor(20'000'000);
    EXPECT_EQ(pc.programWord(0x104), 1);
    EXPECT_EQ(pc.cpu.readByte(kDataSegment, bda::kBreakFlag), 0x80);
    EXPECT_EQ(pc.cpu.readByte(kDataSegment, bda::kShiftFlags), 0);
    EXPECT_TRUE(pc.bios.takeBreak());
    // The 0000h it leaves in the ring is for BIOS readers, not for DOS.
    EXPECT_EQ(pc.interrupt(0x16, {.ax = 0x0100}).ax, 0x0000);
    EXPECT_FALSE(pc.cpu.flags() & cpu::flag::ZF);
    EXPECT_FALSE(pc.bios.keyReady());
}

TEST(KeyboardBios, DosLooksAtARingWhoseBoundsAProgramBrokeAndComesBack) {
    KeyboardPc pc;
    // Start and end at one place, the head elsewhere on a 0000h word: taking never moves on.
    for (const std::uint16_t at : {bda::kKeyBufferStart, bda::kKeyBufferEnd, bda::kKeyBufferHead}) {
        pc.cpu.writeByte(kDataSegment, at, 0x30);
        pc.cpu.writeByte(kDataSegment, static_cast<std::uint16_t>(at + 1), 0);
    }
    EXPECT_FALSE(pc.bios.keyReady());
    EXPECT_EQ(pc.bios.takeKey(), 0);
}

}  // namespace
}  // namespace machine::bios
