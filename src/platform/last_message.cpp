// The screen of the last message, kept for the user to read.
#include "platform/minute_event.h"
#include "platform/runtime.h"

namespace platform {

namespace {
constexpr machine::Nanoseconds kLongestHold = 5 * machine::kNanosecondsPerSecond;
}  // namespace

void holdMessage(machine::Nanoseconds longest, HoldIn in) {
    Runtime& r = runtime();
    if (in == HoldIn::WindowOnly && !r.host.showsWindow()) return;
    machine::Keyboard& keyboard = r.machine.keyboard;
    // Only what the user does once the message is there ends the wait.
    keyboard.discardAll();
    keyboard.takeCtrlBreak();
    const std::uint64_t pressesBefore = r.machine.mouse.pressCount();
    const machine::Nanoseconds deadline = r.machine.now() + longest;
    // The handler of the minute event does not draw over the message.
    const MinuteHold hold(r);
    while (r.machine.now() < deadline && keyboard.empty() && !keyboard.takeCtrlBreak() &&
           r.machine.mouse.pressCount() == pressesBefore && !r.machine.quitRequested()) {
        // Device events run on time meanwhile; the clock's ticks pace the looks.
        const machine::Nanoseconds next = std::min(nextTickTime(r.machine.now()), r.machine.scheduler.nextEventTime());
        r.host.waitUntil(std::min(deadline, next), host::InputDelivery::Deliver);
        r.machine.advanceTo(r.host.now());
    }
}

void holdLastMessage() { holdMessage(kLongestHold, HoldIn::WindowOnly); }

}  // namespace platform
