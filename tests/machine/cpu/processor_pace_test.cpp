// The processor in machine time: slices end at the scheduler's events, time
// follows the instruction count at the set rate, and a halted processor
// waits for the event that wakes it.
#include "machine/cpu/processor_pace.h"

#include <gtest/gtest.h>

#include "machine/conventional_memory.h"
#include "machine/interrupt_controller.h"
#include "machine/io_bus.h"

namespace machine::cpu {
namespace {

struct PaceBench {
    ChangeCounters changes;
    Scheduler scheduler{changes};
    ConventionalMemory memory;
    IoBus io;
    InterruptController pic{io};
    Processor cpu{memory, io, &pic};
    Nanoseconds clock = 0;
    ProcessorPace pace{cpu, scheduler, [this](Nanoseconds t) {
                           clock = t;
                           scheduler.runDue(t);
                       },
                       0, 1'000'000};

    // At 1000:0000 the program; the timer's vector (8) at a HLT at 2000:0000.
    explicit PaceBench(std::initializer_list<std::uint8_t> program) {
        std::uint16_t i = 0;
        for (std::uint8_t b : program) cpu.writeByte(0x1000, i++, b);
        cpu.writeByte(0x2000, 0, 0xF4);
        for (std::uint16_t k = 0; k < 4; ++k) cpu.writeByte(0, static_cast<std::uint16_t>(8 * 4 + k), k == 3 ? 0x20 : 0);
        cpu.setSegment(CS, 0x1000);
        cpu.setIp(0);
        cpu.setReg(SP, 0x8000);
        cpu.setFlags(flag::IF);
    }
};

TEST(ProcessorPace, TimeFollowsTheCountAndASliceEndsAtTheNextEvent) {
    // JMP $: a loop that never ends.
    PaceBench b({0xEB, 0xFE});
    std::uint64_t countAtEvent = 0;
    b.scheduler.schedule(secondsToNanoseconds(0.001), [&] { countAtEvent = b.cpu.instructionCount(); });
    EXPECT_EQ(b.pace.runUntil(secondsToNanoseconds(0.003)), Stop::Budget);
    // 1 ms at a million instructions a second.
    EXPECT_EQ(countAtEvent, 1000u);
    EXPECT_EQ(b.cpu.instructionCount(), 3000u);
    EXPECT_EQ(b.pace.now(), secondsToNanoseconds(0.003));
}

TEST(ProcessorPace, AHaltedProcessorSleepsUntilTheEventThatRaisesItsInterrupt) {
    // HLT; a timer interrupt due at 5 ms wakes it into its handler.
    PaceBench b({0xF4});
    b.scheduler.schedule(secondsToNanoseconds(0.005), [&] { b.pic.raise(0); });
    EXPECT_EQ(b.pace.runUntil(secondsToNanoseconds(0.010)), Stop::Halted);
    EXPECT_EQ(b.cpu.segment(CS), 0x2000);
    // The HLT, then the handler's HLT: the 5 ms passed without instructions.
    EXPECT_EQ(b.cpu.instructionCount(), 2u);
    EXPECT_EQ(b.pace.now(), secondsToNanoseconds(0.010));
    EXPECT_EQ(b.clock, secondsToNanoseconds(0.010));
}

}  // namespace
}  // namespace machine::cpu
