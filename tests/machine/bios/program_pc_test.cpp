// The devices and BIOS services of a DOS program's PC together: a program
// waiting in INT 16h while the timer ticks, and everything given back when
// they go.
#include <gtest/gtest.h>

#include <memory>

#include "machine/bios/keyboard_bios.h"
#include "machine/bios/service_stubs.h"
#include "machine/bios/system_bios.h"
#include "machine/bios/timer_bios.h"
#include "machine/keyboard_controller.h"
#include "machine/pc_speaker.h"
#include "machine/timer_chip.h"
#include "program_bench.h"

namespace machine::bios {
namespace {

struct SilentAudio : AudioOut {
    void play(Nanoseconds, std::span<const std::int16_t>) override {}
};

struct Devices {
    Devices(testing::ProgramBench& pc, PcSpeaker& speaker)
        : timer(pc.io, pc.scheduler, pc.pic, speaker, pc.clock()),
          controller(pc.io, pc.scheduler, pc.pic, pc.clock(), [&pc](bool on) { pc.cpu.setA20(on); }),
          timerBios(pc.cpu, pc.io, pc.clock(), {}), keyboardBios(pc.cpu, controller, pc.io), systemBios(pc.cpu) {}
    TimerChip timer;
    KeyboardController controller;
    TimerBios timerBios;
    KeyboardBios keyboardBios;
    SystemBios systemBios;
};

// Waits for a key with INT 16h 00h and keeps it at 1000:0200, then reads
// the ticks with INT 1Ah into 0204h (low) and 0206h (high) and halts.
const std::vector<std::uint8_t> kWaitThenTimeProgram = {
    0xfb, 0xb4, 0x00, 0xcd, 0x16, 0xa3, 0x00, 0x02, 0xb4, 0x00, 0xcd, 0x1a,
    0x89, 0x16, 0x04, 0x02, 0x89, 0x0e, 0x06, 0x02, 0xf4, 0xeb, 0xfd,
};

TEST(ProgramPc, AProgramWaitsForAKeyWhileTheTimerTicksThenReadsTheCount) {
    testing::ProgramBench pc;
    SilentAudio audio;
    PcSpeaker speaker(audio);
    auto devices = std::make_unique<Devices>(pc, speaker);
    pc.start(kWaitThenTimeProgram);
    EXPECT_EQ(pc.runUntil(500'000'000), cpu::Stop::Waiting);
    // While it waits, the processor has idled from tick to tick.
    EXPECT_LT(pc.cpu.instructionCount(), 1000u);
    devices->controller.type({'k', 0});
    EXPECT_EQ(pc.runUntil(520'000'000), cpu::Stop::Halted);
    EXPECT_EQ(pc.programWord(0x200), 0x256B);
    // Ticks at 65536 cycles: nine by half a second.
    EXPECT_EQ(pc.programWord(0x204), 9);
    EXPECT_EQ(pc.programWord(0x206), 0);
    EXPECT_EQ(pc.pic.inService(), 0);

    devices.reset();
    EXPECT_TRUE(pc.scheduler.empty());
    // No service of theirs answers any more: INT 16h goes through the table.
    pc.interrupt(0x16, {.ax = 0x0100});
    EXPECT_EQ(pc.cpu.segment(cpu::CS), kStubSegment);
    for (const int port : {0x40, 0x43, 0x60, 0x61, 0x64})
        EXPECT_EQ(pc.io.read(static_cast<std::uint16_t>(port)), 0xFF) << port;
}

}  // namespace
}  // namespace machine::bios
