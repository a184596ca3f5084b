// The processor's speed on three loops, in millions of instructions a
// second (the counter mips): register arithmetic and jumps; REP MOVSW and a
// LODSB/STOSB loop; near and far calls and returns with IN/OUT to a device
// on the bus.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "machine/conventional_memory.h"
#include "machine/cpu/processor.h"
#include "machine/io_bus.h"

namespace {
using namespace machine;
using namespace machine::cpu;

constexpr std::uint64_t kSlice = 1'000'000;

struct LoopBench {
    ConventionalMemory memory;
    IoBus io;
    Processor cpu{memory, io, nullptr};
    std::uint8_t latch = 0;
    PortClaim device = io.claim(
        0x60, 2, [this](std::uint16_t) { return latch; }, [this](std::uint16_t, std::uint8_t v) { latch = v; });

    explicit LoopBench(const std::vector<std::uint8_t>& program) {
        for (std::size_t i = 0; i < program.size(); ++i) cpu.writeByte(0x1000, static_cast<std::uint16_t>(i), program[i]);
        cpu.setSegment(CS, 0x1000);
        cpu.setIp(0);
        cpu.setSegment(SS, 0x2000);
        cpu.setReg(SP, 0xFFFE);
        cpu.setSegment(DS, 0x3000);
        cpu.setSegment(ES, 0x4000);
        cpu.setReg(BX, 3);
    }
};

void runLoop(benchmark::State& state, const std::vector<std::uint8_t>& program) {
    LoopBench b(program);
    const std::uint64_t before = b.cpu.instructionCount();
    for (auto _ : state) b.cpu.run(kSlice);
    const double instructions = static_cast<double>(b.cpu.instructionCount() - before);
    state.counters["mips"] = benchmark::Counter(instructions / 1e6, benchmark::Counter::kIsRate);
}

void AluLoop(benchmark::State& state) {
    runLoop(state, {
        0x01, 0xD8,  // 0: add ax, bx
        0x31, 0xC2,  // 2: xor dx, ax
        0x46,        // 4: inc si
        0x49,        // 5: dec cx
        0x75, 0xF8,  // 6: jnz 0
        0xEB, 0xF6,  // 8: jmp 0
    });
}

void StringCopy(benchmark::State& state) {
    runLoop(state, {
        0xB9, 0xE8, 0x03,  // 00: mov cx, 1000
        0x31, 0xF6,        // 03: xor si, si
        0x31, 0xFF,        // 05: xor di, di
        0xF3, 0xA5,        // 07: rep movsw
        0xB9, 0xC8, 0x00,  // 09: mov cx, 200
        0x31, 0xF6,        // 0C: xor si, si
        0xAC,              // 0E: lodsb
        0xAA,              // 0F: stosb
        0xE2, 0xFC,        // 10: loop 0E
        0xEB, 0xEC,        // 12: jmp 0
    });
}

void CallsAndPorts(benchmark::State& state) {
    runLoop(state, {
        0xE8, 0x0B, 0x00,              // 00: call 0E
        0x9A, 0x0F, 0x00, 0x00, 0x10,  // 03: call 1000:000F
        0xE4, 0x60,                    // 08: in al, 60h
        0xE6, 0x61,                    // 0A: out 61h, al
        0xEB, 0xF2,                    // 0C: jmp 0
        0xC3,                          // 0E: ret
        0xCB,                          // 0F: retf
    });
}

BENCHMARK(AluLoop);
BENCHMARK(StringCopy);
BENCHMARK(CallsAndPorts);
}  // namespace

BENCHMARK_MAIN();
