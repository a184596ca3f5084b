// INT 08h, 1Ch and 1Ah for DOS programs: the ticks counted at 40:6Ch with
// the midnight roll-over, programs that reprogram the timer or hook the
// tick, and the real-time clock from the start date and the machine's time.
#include "machine/bios/timer_bios.h"

#include <gtest/gtest.h>

#include "machine/audio_out.h"
#include "machine/bios/bios_data_area.h"
#include "machine/pc_speaker.h"
#include "machine/timer_chip.h"
#include "program_bench.h"

namespace machine::bios {
namespace {

struct SilentAudio : AudioOut {
    void play(Nanoseconds, std::span<const std::int16_t>) override {}
};

struct TimerPc : testing::ProgramBench {
    SilentAudio audio;
    PcSpeaker speaker{audio};
    TimerChip timer{io, scheduler, pic, speaker, clock()};
    TimerBios bios;
    explicit TimerPc(DateTime start = {1994, 6, 1, 0, 0, 0}) : bios(cpu, io, clock(), start) {}
    std::uint32_t ticks() const {
        return word(kDataSegment, bda::kTicks) |
               (static_cast<std::uint32_t>(word(kDataSegment, bda::kTicks + 2)) << 16);
    }
};

// Sets channel 0 to 1193 cycles (about 1 kHz), hooks INT 08h with a handler
// that counts at 1000:0104 and chains on to the BIOS, then halts in a loop.
const std::vector<std::uint8_t> kFastTimerProgram = {
    0xfa, 0xb0, 0x36, 0xe6, 0x43, 0xb8, 0xa9, 0x04, 0xe6, 0x40, 0x88, 0xe0, 0xe6, 0x40, 0x31,
    0xc0, 0x8e, 0xc0, 0x26, 0xa1, 0x20, 0x00, 0xa3, 0x00, 0x01, 0x26, 0xa1, 0x22, 0x00, 0xa3,
    0x02, 0x01, 0x26, 0xc7, 0x06, 0x20, 0x00, 0x30, 0x00, 0x26, 0x8c, 0x0e, 0x22, 0x00, 0xfb,
    0xf4, 0xeb, 0xfd, 0x2e, 0xff, 0x06, 0x04, 0x01, 0x2e, 0xff, 0x2e, 0x00, 0x01,
};

// Hooks INT 1Ch (and 1Bh) with a handler that counts at 1000:0104 and
// returns, then halts in a loop.
const std::vector<std::uint8_t> kTickHookProgram = {
    0xfa, 0x31, 0xc0, 0x8e, 0xc0, 0x26, 0xc7, 0x06, 0x70, 0x00, 0x21, 0x00, 0x26,
    0x8c, 0x0e, 0x72, 0x00, 0x26, 0xc7, 0x06, 0x6c, 0x00, 0x21, 0x00, 0x26, 0x8c,
    0x0e, 0x6e, 0x00, 0xfb, 0xf4, 0xeb, 0xfd, 0x2e, 0xff, 0x06, 0x04, 0x01, 0xcf,
};

TEST(TimerBios, AProgramThatReprogramsTheTimerAndHooksTheTickCountsAtItsRate) {
    TimerPc pc;
    pc.start(kFastTimerProgram);
    EXPECT_EQ(pc.runUntil(100'000'000), cpu::Stop::Halted);
    // 100 ms at 1193182 / 1193 Hz; each chained on to the BIOS's count.
    EXPECT_EQ(pc.programWord(0x104), 100);
    EXPECT_EQ(pc.ticks(), 100u);
    EXPECT_EQ(pc.pic.inService(), 0);
}

TEST(TimerBios, TheUserTickComesWithEachTickAtTheBiosRate) {
    TimerPc pc({1994, 6, 1, 12, 0, 0});
    const std::uint32_t noon = pc.ticks();
    EXPECT_EQ(noon, static_cast<std::uint32_t>(12 * 3600 * kTicksPerSecond));
    pc.start(kTickHookProgram);
    pc.runUntil(1'000'000'000);
    EXPECT_EQ(pc.programWord(0x104), 18);
    EXPECT_EQ(pc.ticks(), noon + 18);
    // INT 1Ah 00h reads the same count.
    const auto read = pc.interrupt(0x1A, {});
    EXPECT_EQ((static_cast<std::uint32_t>(read.cx) << 16) | read.dx, noon + 18);
}

TEST(TimerBios, AHookedTickChainedOnToTheBiosStillReachesAHookedUserTick) {
    TimerPc pc;
    // Hooks INT 08h (counting at 0104h, chaining on) and INT 1Ch (counting
    // at 0106h), then halts in a loop.
    pc.start({0xfa, 0x31, 0xc0, 0x8e, 0xc0, 0x26, 0xa1, 0x20, 0x00, 0xa3, 0x00, 0x01, 0x26, 0xa1, 0x22, 0x00,
              0xa3, 0x02, 0x01, 0x26, 0xc7, 0x06, 0x20, 0x00, 0x2f, 0x00, 0x26, 0x8c, 0x0e, 0x22, 0x00, 0x26,
              0xc7, 0x06, 0x70, 0x00, 0x39, 0x00, 0x26, 0x8c, 0x0e, 0x72, 0x00, 0xfb, 0xf4, 0xeb, 0xfd, 0x2e,
              0xff, 0x06, 0x04, 0x01, 0x2e, 0xff, 0x2e, 0x00, 0x01, 0x2e, 0xff, 0x06, 0x06, 0x01, 0xcf});
    EXPECT_EQ(pc.runUntil(1'000'000'000), cpu::Stop::Halted);
    EXPECT_EQ(pc.programWord(0x104), 18);
    EXPECT_EQ(pc.programWord(0x106), 18);
    EXPECT_EQ(pc.ticks(), 18u);
    // Back in its loop with its stack as it was and interrupts on.
    EXPECT_EQ(pc.cpu.reg(cpu::SP), 0x8000);
    EXPECT_EQ(pc.cpu.segment(cpu::CS), pc.kCode);
    EXPECT_TRUE(pc.cpu.flags() & cpu::flag::IF);
}

TEST(TimerBios, TheCountRollsOverAtMidnightAndSaysSoOnce) {
    TimerPc pc;
    constexpr std::uint32_t kLast = kTicksPerDay - 1;
    pc.interrupt(0x1A, {.ax = 0x0100, .cx = kLast >> 16, .dx = kLast & 0xFFFF});
    pc.start({0xfb, 0xf4, 0xeb, 0xfd});
    pc.runUntil(60'000'000);
    EXPECT_EQ(pc.ticks(), 0u);
    EXPECT_EQ(pc.interrupt(0x1A, {}).ax & 0xFF, 1);
    EXPECT_EQ(pc.interrupt(0x1A, {}).ax & 0xFF, 0);
}

TEST(TimerBios, TheClockIsTheStartDateAndTimePlusTheMachinesTime) {
    TimerPc pc({1999, 12, 31, 23, 59, 58});
    pc.now = 3'500'000'000;
    const auto time = pc.interrupt(0x1A, {.ax = 0x0200});
    EXPECT_FALSE(pc.carry());
    EXPECT_EQ(time.cx, 0x0000);  // 00:00
    EXPECT_EQ(time.dx, 0x0100);  // :01
    const auto date = pc.interrupt(0x1A, {.ax = 0x0400});
    EXPECT_EQ(date.cx, 0x2000);
    EXPECT_EQ(date.dx, 0x0101);
    pc.interrupt(0x1A, {.ax = 0x0300});
    EXPECT_TRUE(pc.carry());
}

}  // namespace
}  // namespace machine::bios
