#pragma once
// The minute event inside the platform: when MinuteTick falls due, when its
// handler may run, and the stretches that hold it back. Internal to
// platform/: the shell arms the event through StartMinuteTimer.
#include "machine/machine_time.h"

namespace platform {

class Runtime;

// Marks the tick due for every period boundary passed (several missed
// boundaries count as one), then runs the handler if it may run now.
// Every operation does this on entry.
void runDueMinuteHandler(Runtime& r);
// Whether a tick has fallen due whose handler has not run yet, whether or
// not it may run now.
bool minuteTickDue(Runtime& r);

// While one lives the handler does not run (RunCommand, InputText,
// PlayTune, the failure report); a tick due meanwhile waits for its end.
class MinuteHold {
public:
    explicit MinuteHold(Runtime& r);
    ~MinuteHold();
    MinuteHold(const MinuteHold&) = delete;
    MinuteHold& operator=(const MinuteHold&) = delete;

private:
    Runtime& runtime_;
};

}  // namespace platform
