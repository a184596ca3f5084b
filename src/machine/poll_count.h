#pragma once
// The polls of a DOS program that waits: a BIOS service or a port that a
// waiting program asks again and again (a key ready? the mouse's buttons?
// the retrace bit?) says here whether it found something new. Whoever runs
// the processor ends the slice once enough polls in a row found nothing, and
// lets the machine sleep until the next input or event, instead of running
// the same loop at full speed.
//
// A poll whose answer changes with time alone (the retrace bit) says when it
// next changes: the sleep ends then at the latest, so that the program
// never misses what it could have seen.
#include <algorithm>
#include <cstdint>
#include <functional>

#include "machine/machine_time.h"

namespace machine {

class PollCount {
public:
    // Polls in a row, with nothing new between them, after which the
    // program is taken to be waiting.
    static constexpr int kIdlePolls = 300;

    // Told when the polls in a row reach kIdlePolls: the processor's
    // slice can end there rather than run on through the same loop.
    void whenIdle(std::function<void()> idle) { whenIdle_ = std::move(idle); }

    // A poll found nothing new; what it reads changes by itself at `next`
    // (kNever: only input or a device event changes it).
    void unchanged(Nanoseconds next = kNever) {
        next_ = std::min(next_, next);
        if (++run_ == kIdlePolls && whenIdle_) whenIdle_();
    }
    // A poll found something, or something else happened: counting starts again.
    void changed() {
        run_ = 0;
        next_ = kNever;
    }
    // One poll of a value that is new when it differs from the last one read.
    template <typename Value>
    void saw(Value now, Value last, Nanoseconds next = kNever) {
        if (now == last) unchanged(next);
        else changed();
    }
    bool idle() const { return run_ >= kIdlePolls; }
    // The earliest time at which the answer of a poll since counting
    // started changes by itself.
    Nanoseconds nextChange() const { return next_; }

private:
    int run_ = 0;
    Nanoseconds next_ = kNever;
    std::function<void()> whenIdle_;
};

}  // namespace machine
