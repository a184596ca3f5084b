#pragma once
// Runs the processor in machine time: slices that end at the scheduler's
// next event, machine time advanced by the instructions executed at a set
// rate, the due events run between slices. A halted processor lets time
// pass to the next event, where an interrupt may wake it.
#include <cstdint>
#include <functional>

#include "machine/cpu/processor.h"
#include "machine/machine_time.h"
#include "machine/scheduler.h"

namespace machine::cpu {

class ProcessorPace {
public:
    // About what a 286 of the time managed on ordinary code.
    static constexpr std::uint64_t kPeriodInstructionsPerSecond = 2'000'000;

    // `advanceTo` moves the machine's clock and runs the events due by then
    // (Machine::advanceTo); `start` is the machine time now.
    ProcessorPace(Processor& cpu, Scheduler& scheduler, std::function<void(Nanoseconds)> advanceTo, Nanoseconds start,
                  std::uint64_t instructionsPerSecond = kPeriodInstructionsPerSecond);

    // Runs until machine time `until`, or until the processor stops for
    // good (protected mode), or, halted, finds no event left to wake it.
    Stop runUntil(Nanoseconds until);

    Nanoseconds now() const;
    std::uint64_t instructionsPerSecond() const { return rate_; }

private:
    // Instructions that fit between now and `t` (0 when t is not later).
    std::uint64_t instructionsUntil(Nanoseconds t) const;
    // Starts counting time afresh from machine time `t`.
    void rebase(Nanoseconds t);

    Processor& cpu_;
    Scheduler& scheduler_;
    std::function<void(Nanoseconds)> advanceTo_;
    std::uint64_t rate_;
    // Time is origin_ plus the instructions since originCount_ at rate_.
    Nanoseconds origin_;
    std::uint64_t originCount_;
};

}  // namespace machine::cpu
