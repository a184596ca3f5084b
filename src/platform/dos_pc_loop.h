#pragma once
// The run of a DOS program on its PC, slice after slice. The processor runs
// up to the scheduler's next event, and at most kPumpEvery of machine time,
// a slice; machine time moves on by the instructions executed at the
// pace's rate. The host has its turn between slices: in a window machine
// time runs no further ahead of the host's clock than a slice and then
// waits for it; headless the host's clock is virtual and follows machine
// time, so that the same script gives the same run. A program that is
// halted, waits in a service or only polls sleeps until the next input or
// device event. Internal to platform/.
#include <cstdint>

#include "machine/machine_time.h"

namespace host {
class Host;
}

namespace platform {

class DosPc;

struct DosPcPace {
    std::uint64_t instructionsPerSecond = machine::kPeriodInstructionsPerSecond;
};

inline constexpr machine::Nanoseconds kPumpEvery = machine::kNanosecondsPerSecond / 100;
// The longest sleep of a waiting program: it looks again at least this often.
inline constexpr machine::Nanoseconds kLongestIdleWait = machine::kNanosecondsPerSecond;

enum class DosPcEnd {
    Over,          // the program ended or was refused (DosPc says which)
    CtrlBreak,     // Ctrl+Break was pressed
    WindowClosed,  // the window was closed (or an end signal came)
    ScriptOver,    // a headless script has nothing left that could reach the program
};

DosPcEnd runDosPc(DosPc& pc, host::Host& host, const DosPcPace& pace);

// Machine time that `instructions` take at `rate` a second, rounded down;
// exact for any count.
machine::Nanoseconds instructionTime(std::uint64_t instructions, std::uint64_t rate);
// Instructions that run in `span` at `rate`, rounded up: at least 1.
std::uint64_t instructionsIn(machine::Nanoseconds span, std::uint64_t rate);

}  // namespace platform
