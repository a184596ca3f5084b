#pragma once
// The polls of a DOS program that waits: a BIOS service or a port that a
// waiting program asks again and again (a key ready? the mouse's buttons?
// the retrace bit?) says here whether it found something new. Whoever runs
// the processor ends the slice once enough polls in a row found nothing, and
// lets the machine sleep until the next input or event, instead of running
// the same loop at full speed.
#include <cstdint>

namespace machine {

class PollCount {
public:
    // Polls in a row, with nothing new between them, after which the
    // program is taken to be waiting.
    static constexpr int kIdlePolls = 300;

    // A poll found nothing new.
    void unchanged() { ++run_; }
    // A poll found something, or something else happened: counting starts again.
    void changed() { run_ = 0; }
    bool idle() const { return run_ >= kIdlePolls; }

private:
    int run_ = 0;
};

}  // namespace machine
