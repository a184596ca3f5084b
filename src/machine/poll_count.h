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
    // Polls are in a row when at most this many instructions run between
    // them: a program that works between its polls (a game's frame) is
    // not waiting.
    static constexpr std::uint64_t kInstructionsBetweenPolls = 1000;

    // The instructions the program has run, to see how far apart its polls are.
    void measureBy(std::function<std::uint64_t()> instructions) { instructions_ = std::move(instructions); }
    // Told at each poll in a row from the kIdlePolls-th on: the processor's
    // slice can end there rather than run on through the same loop.
    void whenIdle(std::function<void()> idle) { whenIdle_ = std::move(idle); }

    // A poll found nothing new; what it reads changes by itself at `next`
    // (kNever: only input or a device event changes it).
    void unchanged(Nanoseconds next = kNever) {
        if (instructions_) {
            const std::uint64_t now = instructions_();
            if (now - lastPoll_ > kInstructionsBetweenPolls) changed();
            lastPoll_ = now;
        }
        next_ = std::min(next_, next);
        if (++run_ >= kIdlePolls && whenIdle_) whenIdle_();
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
    // started changes by itself; kNever once `now` has reached it (the
    // polls after it say again when theirs changes).
    Nanoseconds nextChange() const { return next_; }
    void reached(Nanoseconds now) {
        if (next_ <= now) next_ = kNever;
    }

private:
    int run_ = 0;
    Nanoseconds next_ = kNever;
    std::uint64_t lastPoll_ = 0;
    std::function<std::uint64_t()> instructions_;
    std::function<void()> whenIdle_;
};

}  // namespace machine
