#pragma once
// A PC for one DOS program's devices and BIOS services, without the shell:
// memory, ports, the interrupt controller, the scheduler and a processor
// that runs 10 million instructions a second of machine time in slices,
// with the events due run between them.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "machine/change_counters.h"
#include "machine/conventional_memory.h"
#include "machine/cpu/processor.h"
#include "machine/interrupt_controller.h"
#include "machine/io_bus.h"
#include "machine/machine_time.h"
#include "machine/scheduler.h"

namespace machine::testing {

struct ProgramBench {
    static constexpr std::uint16_t kCode = 0x1000;
    static constexpr Nanoseconds kInstructionTime = 100;
    // A slice is at most 100 us, as a runner's between its checks.
    static constexpr std::uint64_t kSliceInstructions = 1000;

    ChangeCounters changes;
    Scheduler scheduler{changes};
    IoBus io;
    ConventionalMemory memory;
    InterruptController pic{io};
    cpu::Processor cpu{memory, io, &pic};
    Nanoseconds now = 0;

    ProgramBench() {
        cpu.setSegment(cpu::SS, 0);
        cpu.setReg(cpu::SP, 0x8000);
        cpu.setFlags(0);
    }
    auto clock() {
        return [this] { return now; };
    }
    // The program at 1000:0000, with DS the same.
    void start(const std::vector<std::uint8_t>& program) {
        load(kCode, 0, program);
        cpu.setSegment(cpu::CS, kCode);
        cpu.setSegment(cpu::DS, kCode);
        cpu.setIp(0);
    }
    void load(std::uint16_t seg, std::uint16_t off, const std::vector<std::uint8_t>& bytes) {
        for (std::size_t i = 0; i < bytes.size(); ++i)
            cpu.writeByte(seg, static_cast<std::uint16_t>(off + i), bytes[i]);
    }
    std::uint16_t word(std::uint16_t seg, std::uint16_t off) const {
        return static_cast<std::uint16_t>(cpu.readByte(seg, off) |
                                          (cpu.readByte(seg, static_cast<std::uint16_t>(off + 1)) << 8));
    }
    std::uint16_t programWord(std::uint16_t off) const { return word(kCode, off); }

    // Runs until machine time `end`; a halted or waiting processor idles to
    // the next event. `between` runs after each slice (the runner's checks).
    template <typename Between>
    cpu::Stop runUntil(Nanoseconds end, Between between) {
        cpu::Stop stop = cpu::Stop::Budget;
        while (now < end) {
            const Nanoseconds next = std::min(scheduler.nextEventTime(), end);
            const std::uint64_t budget = std::min<std::uint64_t>(
                kSliceInstructions, next > now ? (next - now + kInstructionTime - 1) / kInstructionTime : 1);
            const std::uint64_t before = cpu.instructionCount();
            stop = cpu.run(budget);
            now += (cpu.instructionCount() - before) * kInstructionTime;
            // Idle to the next event, which the slice itself may have scheduled.
            if (stop == cpu::Stop::Halted || stop == cpu::Stop::Waiting)
                now = std::max(now, std::min(scheduler.nextEventTime(), end));
            scheduler.runDue(now);
            between();
            cpu.noteInterruptLine();
            if (stop == cpu::Stop::ProtectedMode) break;
        }
        return stop;
    }
    cpu::Stop runUntil(Nanoseconds end) {
        return runUntil(end, [] {});
    }
    cpu::Stop runFor(Nanoseconds span) { return runUntil(now + span); }

    // INT `vector` with the registers given, from a program of its own at
    // 2000:0000: one instruction, a C++ service's whole answer.
    struct Call {
        std::uint16_t ax = 0, bx = 0, cx = 0, dx = 0;
    };
    // The processor starts afresh (memory stays), so that a halted one answers too.
    Call interrupt(std::uint8_t vector, Call in) {
        load(0x2000, 0, {0xCD, vector, 0xEB, 0xFE});
        cpu.reset();
        cpu.setSegment(cpu::SS, 0);
        cpu.setReg(cpu::SP, 0x8000);
        cpu.setSegment(cpu::CS, 0x2000);
        cpu.setIp(0);
        cpu.setReg(cpu::AX, in.ax);
        cpu.setReg(cpu::BX, in.bx);
        cpu.setReg(cpu::CX, in.cx);
        cpu.setReg(cpu::DX, in.dx);
        cpu.run(1);
        return {cpu.reg(cpu::AX), cpu.reg(cpu::BX), cpu.reg(cpu::CX), cpu.reg(cpu::DX)};
    }
    bool carry() const { return cpu.flags() & cpu::flag::CF; }
};

}  // namespace machine::testing
