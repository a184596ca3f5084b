// The processor's speed on three loops (machine/cpu/speed_loops.h), in millions of
// instructions a second (the counter mips).
#include <benchmark/benchmark.h>

#include <cstdint>

#include "machine/cpu/speed_loops.h"

namespace {

// Instructions asked for in one pass of the timed loop, large enough that the loop's own overhead
// hardly counts.
constexpr std::uint64_t kSlice = 1'000'000;

void runLoop(benchmark::State& state, machine::cpu::speed::Loop loop) {
    machine::cpu::speed::LoopMachine m(loop);
    // Read after the machine is built and subtracted below, so the rate covers what ran in the
    // loop.
    const std::uint64_t before = m.cpu.instructionCount();
    for (auto _ : state) m.cpu.run(kSlice);
    const double instructions = static_cast<double>(m.cpu.instructionCount() - before);
    // kIsRate divides by the measured time: 300,000,000 instructions in 2 s give 300 / 2 = 150.
    state.counters["mips"] = benchmark::Counter(instructions / 1e6, benchmark::Counter::kIsRate);
}

void AluLoop(benchmark::State& state) { runLoop(state, machine::cpu::speed::Loop::AluLoop); }
void StringCopy(benchmark::State& state) { runLoop(state, machine::cpu::speed::Loop::StringCopy); }
void CallsAndPorts(benchmark::State& state) { runLoop(state, machine::cpu::speed::Loop::CallsAndPorts); }

BENCHMARK(AluLoop);
BENCHMARK(StringCopy);
BENCHMARK(CallsAndPorts);
}  // namespace

BENCHMARK_MAIN();
