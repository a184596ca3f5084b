#pragma once
// Runs one recorded test on a fresh-state processor and says what differed.
#include <cstdint>
#include <string>

#include "machine/conventional_memory.h"
#include "machine/cpu/processor.h"
#include "machine/io_bus.h"
#include "recorded_test.h"

namespace cpu_suite {

class TestBench {
public:
    TestBench();
    // Empty when the final state matches (flags through `flagsMask`),
    // else the first differences, as "ax 1234 != 5678".
    std::string run(const RecordedTest& test, std::uint16_t flagsMask);

private:
    machine::ConventionalMemory memory_;
    machine::IoBus io_;
    machine::cpu::Processor cpu_;
};

}  // namespace cpu_suite
