#include "shared/timing.h"

#include "platform/dos_services.h"

float ElapsedSeconds(float start, float now) { return now < start ? now - start + kSecondsPerDay : now - start; }

float SecondsSince(float start) { return ElapsedSeconds(start, SecondsSinceMidnight()); }

// The clock is read here and not through SecondsSince, so that a failure
// raised on the way names Delay as the caller.
void Delay(float seconds) {
    const float start = SecondsSinceMidnight();
    for (;;) {
        if (ElapsedSeconds(start, SecondsSinceMidnight()) >= seconds) return;
    }
}
