// The time of day as the BIOS keeps it: a tick counter at 18.2 Hz from
// midnight, back to 0 when the day is over.
#include <cmath>

#include "platform/runtime.h"

namespace {

std::uint32_t ticksSinceMidnight() { return platform::ticksSinceMidnight(platform::runtime().machine.now()); }

// "HH:MM:SS".
std::string clockText(int seconds) {
    const int fields[3] = {seconds / 3600 % 24, seconds / 60 % 60, seconds % 60};
    std::string text = "00:00:00";
    for (std::size_t i = 0; i < 3; ++i) {
        text[3 * i] = static_cast<char>('0' + fields[i] / 10);
        text[3 * i + 1] = static_cast<char>('0' + fields[i] % 10);
    }
    return text;
}

// Seconds to the hundredth, as the BIOS counter gives them.
float secondsAtTick(std::uint32_t ticks) {
    return static_cast<float>(std::round(ticks / machine::kTicksPerSecond * 100.0) / 100.0);
}

}  // namespace

std::string TimeOfDay(Where where) {
    platform::enterOperation(where);
    const int seconds = platform::secondOfDay(ticksSinceMidnight());
    platform::notePoll(platform::PollKind::TimeOfDay, 0, static_cast<std::uint64_t>(seconds), platform::WakeOn::Second);
    return clockText(seconds);
}

float SecondsSinceMidnight(Where where) {
    platform::enterOperation(where);
    const std::uint32_t ticks = ticksSinceMidnight();
    platform::notePoll(platform::PollKind::SecondsSinceMidnight, 0, ticks, platform::WakeOn::Tick);
    return secondsAtTick(ticks);
}
