// The screen of the last message, kept for the user to read.
#include "platform/minute_event.h"
#include "platform/runtime.h"

namespace platform {

namespace {
constexpr machine::Nanoseconds kLastMessageHold = 60 * machine::kNanosecondsPerSecond;
}  // namespace

void holdMessage(machine::Nanoseconds longest, HoldIn in) {
    Runtime& r = runtime();
    if (in == HoldIn::WindowOnly && !r.host.showsWindow()) return;
    machine::Keyboard& keyboard = r.machine.keyboard;
    machine::MouseDriver& mouse = r.machine.mouse;
    // Only what the user does once the message is there ends the wait.
    keyboard.discardAll();
    keyboard.takeCtrlBreak();
    const std::uint64_t pressesBefore = mouse.pressCount();
    const machine::Nanoseconds deadline = r.machine.now() + longest;
    // The handler of the minute event does not draw over the message.
    const MinuteHold hold(r);
    // A click ends the hold once its button is up again, so that the screen
    // after it does not take the click for its own.
    auto clicked = [&] { return mouse.pressCount() != pressesBefore && mouse.buttons() == 0; };
    bool broken = false;
    while (r.machine.now() < deadline && keyboard.empty() && !clicked() && !r.machine.quitRequested()) {
        if (keyboard.takeCtrlBreak()) {
            broken = true;
            break;
        }
        // Device events run on time meanwhile; the clock's ticks pace the looks.
        const machine::Nanoseconds next = std::min(nextTickTime(r.machine.now()), r.machine.scheduler.nextEventTime());
        r.host.waitUntil(std::min(deadline, next), host::InputDelivery::Deliver);
        r.machine.advanceTo(r.host.now());
    }
    keyboard.discardAll();
    // Ctrl+Break is not the user's answer to the message: it still ends the shell.
    if (broken) keyboard.pressCtrlBreak();
}

void holdLastMessage() { holdMessage(kLastMessageHold, HoldIn::WindowOnly); }

}  // namespace platform
