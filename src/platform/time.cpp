// The time of day as the BIOS keeps it: a tick counter at 18.2 Hz from
// midnight, back to 0 when the day is over.
#include <cmath>
#include <cstdio>

#include "platform/runtime.h"

namespace {

std::uint32_t ticksSinceMidnight() {
    double absolute = platform::runtime().host.timeOfDayAtStart() +
                      static_cast<double>(platform::runtime().machine.now()) * 1e-9;
    auto ticks = static_cast<std::uint64_t>(std::floor(absolute * machine::kTicksPerSecond));
    return static_cast<std::uint32_t>(ticks % machine::kTicksPerDay);
}

}  // namespace

std::string TimeOfDay(Where where) {
    platform::enterOperation(where);
    std::uint32_t ticks = ticksSinceMidnight();
    auto seconds = static_cast<int>(std::floor(ticks / machine::kTicksPerSecond));
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", seconds / 3600 % 24, seconds / 60 % 60, seconds % 60);
    platform::notePoll(platform::PollKind::TimeOfDay, 0, static_cast<std::uint64_t>(seconds));
    return text;
}

float SecondsSinceMidnight(Where where) {
    platform::enterOperation(where);
    std::uint32_t ticks = ticksSinceMidnight();
    platform::notePoll(platform::PollKind::SecondsSinceMidnight, 0, ticks);
    return static_cast<float>(std::round(ticks / machine::kTicksPerSecond * 100.0) / 100.0);
}
