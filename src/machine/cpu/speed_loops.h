#pragma once
// The three loops the processor's speed is measured on, natively (cpu_bench)
// and in the page (its bench entry), not used by the shell: register arithmetic and jumps; REP MOVSW
// and a LODSB/STOSB loop; near and far calls and returns with IN/OUT to a
// device on the bus. Each runs for ever, so that any slice can be asked of it.
#include <cstdint>
#include <vector>

#include "machine/conventional_memory.h"
#include "machine/cpu/processor.h"
#include "machine/interrupt_controller.h"
#include "machine/io_bus.h"

namespace machine::cpu::speed {

enum class Loop { AluLoop, StringCopy, CallsAndPorts };
inline constexpr Loop kLoops[] = {Loop::AluLoop, Loop::StringCopy, Loop::CallsAndPorts};

const char* loopName(Loop loop);
std::vector<std::uint8_t> loopProgram(Loop loop);

// A processor on its own memory and bus, with an interrupt controller (no
// line raised, interrupts enabled, as a DOS program runs) and one latch at
// ports 60h-61h, and the loop at 1000:0000.
struct LoopMachine {
    ConventionalMemory memory;
    IoBus io;
    InterruptController interrupts{io};
    Processor cpu{memory, io, &interrupts};
    std::uint8_t latch = 0;
    PortClaim device = io.claim(
        0x60, 2, [this](std::uint16_t) { return latch; }, [this](std::uint16_t, std::uint8_t v) { latch = v; });

    explicit LoopMachine(Loop loop);
};

}  // namespace machine::cpu::speed
