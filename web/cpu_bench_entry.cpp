// The processor in the page: the bench asks it for the speed of each of the
// loops of machine/cpu/speed_loops.h, run in slices as the native cpu_bench runs them.
#include <emscripten.h>

#include <chrono>
#include <cstdint>

#include "machine/cpu/speed_loops.h"

// Millions of instructions a second on loop `index` (0-2), over at least
// `seconds`; -1 for an index out of range.
extern "C" EMSCRIPTEN_KEEPALIVE double tessarin_cpu_bench(int index, double seconds) {
    constexpr int kCount = sizeof(machine::cpu::speed::kLoops) / sizeof(machine::cpu::speed::kLoops[0]);
    if (index < 0 || index >= kCount) return -1;
    machine::cpu::speed::LoopMachine m(machine::cpu::speed::kLoops[index]);
    using Clock = std::chrono::steady_clock;
    const Clock::time_point started = Clock::now();
    double elapsed = 0;
    do {
        m.cpu.run(1'000'000);
        elapsed = std::chrono::duration<double>(Clock::now() - started).count();
    } while (elapsed < seconds);
    return static_cast<double>(m.cpu.instructionCount()) / elapsed / 1e6;
}
