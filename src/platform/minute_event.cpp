// The minute event MinuteTick: armed by the shell, due on the machine's
// clock, run between two operations of the shell.
#include "platform/minute_event.h"

#include "platform/runtime.h"

namespace platform {

namespace {

constexpr machine::Nanoseconds kMinute = 60 * machine::kNanosecondsPerSecond;

// Marks the minute handler due once for every period boundary passed; several
// missed boundaries count as one.
void updateMinuteDue(Runtime& r) {
    machine::Nanoseconds now = r.machine.now();
    if (r.minuteHandler && now >= r.minuteNextDue) {
        r.minuteDue = true;
        machine::Nanoseconds periods = (now - r.minuteNextDue) / kMinute + 1;
        r.minuteNextDue += periods * kMinute;
    }
}

// The handler draws the taskbar clock: while the display is in the text mode
// (a sound or a program in front of the shell) it waits, still due, for the
// graphics mode to come back instead of failing there.
bool handlerMayRun(const Runtime& r) {
    return !r.inMinuteHandler && r.minuteHeld == 0 && r.screenMode != ScreenMode::TextMode;
}

}  // namespace

void runDueMinuteHandler(Runtime& r) {
    updateMinuteDue(r);
    if (!r.minuteDue || !handlerMayRun(r)) return;
    r.minuteDue = false;
    r.inMinuteHandler = true;
    struct Leave {
        Runtime& r;
        ~Leave() { r.inMinuteHandler = false; }
    } leave{r};
    r.minuteHandler();
    ++r.idle.platformChanges;
}

bool minuteTickDue(Runtime& r) {
    updateMinuteDue(r);
    return r.minuteDue;
}

MinuteHold::MinuteHold(Runtime& r) : runtime_(r) { ++runtime_.minuteHeld; }

MinuteHold::~MinuteHold() { --runtime_.minuteHeld; }

}  // namespace platform

void StartMinuteTimer(MinuteHandler handler, Where where) {
    platform::enterOperation(where);
    platform::Runtime& r = platform::runtime();
    r.minuteHandler = handler;
    r.minuteNextDue = r.machine.now() + platform::kMinute;
    r.minuteDue = false;
}

void ChangeMinuteHandler(MinuteHandler handler, Where where) {
    platform::enterOperation(where);
    platform::Runtime& r = platform::runtime();
    if (!r.minuteHandler) {
        r.minuteNextDue = r.machine.now() + platform::kMinute;
        r.minuteDue = false;
    }
    r.minuteHandler = handler;
}
