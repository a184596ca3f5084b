// The keyboard buffer.
#include "platform/minute_event.h"
#include "platform/runtime.h"

using platform::runtime;

std::string ReadKey(Where where) {
    platform::enterOperation(where);
    machine::Keyboard& keyboard = runtime().machine.keyboard;
    if (keyboard.empty()) {
        // Only an empty buffer counts as a poll. The answer is the same 0 each time, so a loop
        // that keeps asking goes to sleep until a key can change it.
        platform::notePoll(platform::PollKind::ReadKey, 0, 0, platform::WakeOn::Key);
        return {};
    }
    machine::Key key = keyboard.take();
    platform::noteActivity();
    if (key.character != 0) return std::string(1, static_cast<char>(key.character));
    // Built from a list so the leading zero byte is kept and the length is 2.
    return std::string{'\0', static_cast<char>(key.scanCode)};
}

void WaitForKey(Where where) {
    platform::enterOperation(where);
    platform::Runtime& r = runtime();
    // A due tick ends the wait even where its handler must wait to run.
    while (r.machine.keyboard.empty() && !platform::minuteTickDue(r)) {
        platform::waitForNextEvent(platform::WakeOn::Key);
        platform::checkBreakAndQuit(where);
    }
    platform::noteActivity();
}
