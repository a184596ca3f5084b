/*
 * Derives machine time from the processor's instruction count and drives the processor in slices.
 * Time is the count since an origin, scaled by the rate, so it advances by itself as code runs.
 * Only a halt moves the origin, since time must then pass without instructions.
 */
#include "machine/cpu/processor_pace.h"

#include <algorithm>

namespace machine::cpu {

ProcessorPace::ProcessorPace(Processor& cpu, Scheduler& scheduler, std::function<void(Nanoseconds)> advanceTo,
                             Nanoseconds start, std::uint64_t instructionsPerSecond)
    : cpu_(cpu),
      scheduler_(scheduler),
      advanceTo_(std::move(advanceTo)),
      rate_(std::max<std::uint64_t>(instructionsPerSecond, 1)),
      origin_(start),
      originCount_(cpu.instructionCount()) {}

Nanoseconds ProcessorPace::now() const {
    // Whole seconds and the rest apart, so that nothing overflows.
    const std::uint64_t n = cpu_.instructionCount() - originCount_;
    // At 2,000,000 a second, 3,000,001 instructions give 1 s plus 500,000,500 ns.
    return origin_ + n / rate_ * kNanosecondsPerSecond + (n % rate_) * kNanosecondsPerSecond / rate_;
}

std::uint64_t ProcessorPace::instructionsUntil(Nanoseconds t) const {
    const Nanoseconds at = now();
    if (t <= at) return 0;
    // At 2,000,000 a second, 750 ns is 1.5 instructions, so 2 are returned.
    const Nanoseconds d = t - at;
    // Rounded up, so that the slice reaches t.
    return d / kNanosecondsPerSecond * rate_ + ((d % kNanosecondsPerSecond) * rate_ + kNanosecondsPerSecond - 1) / kNanosecondsPerSecond;
}

void ProcessorPace::rebase(Nanoseconds t) {
    origin_ = t;
    originCount_ = cpu_.instructionCount();
}

Stop ProcessorPace::runUntil(Nanoseconds until) {
    for (;;) {
        // Comes before the budget check, so events due at `until` itself still run.
        advanceTo_(now());
        const Nanoseconds t = now();
        if (t >= until) return Stop::Budget;
        const Nanoseconds sliceEnd = std::min(until, scheduler_.nextEventTime());
        // At least one instruction, or a slice end already reached would make no progress.
        const Stop stop = cpu_.run(std::max<std::uint64_t>(instructionsUntil(sliceEnd), 1));
        if (stop == Stop::ProtectedMode) return stop;
        if (stop != Stop::Halted) continue;
        // Halted: nothing happens until the next event.
        const Nanoseconds next = scheduler_.nextEventTime();
        if (next == kNever) {
            rebase(until);
            advanceTo_(until);
            return Stop::Halted;
        }
        // The rounded-up slice may have passed the event already; the max keeps time from going
        // back.
        rebase(std::max(now(), std::min(next, until)));
        if (next > until) {
            advanceTo_(until);
            return Stop::Halted;
        }
    }
}

}  // namespace machine::cpu
