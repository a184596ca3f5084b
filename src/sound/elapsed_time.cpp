#include "sound/elapsed_time.h"

#include "platform/dos_services.h"

namespace {
constexpr float kSecondsPerDay = 86400.0f;
}  // namespace

// Wraps once at midnight: start 86399 and now 1 give 2 seconds.
float SecondsSince(float start) {
    const float now = SecondsSinceMidnight();
    return now < start ? now - start + kSecondsPerDay : now - start;
}
