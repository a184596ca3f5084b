// The one rule for sleeping in a polling loop, and the waits themselves.
#include "platform/idle.h"

#include <algorithm>

#include "platform/runtime.h"

namespace platform {

namespace {

// A sleeping loop looks again at least this often, whatever it waits for.
constexpr machine::Nanoseconds kLongestSleep = machine::kNanosecondsPerSecond;

// Changes that make the next answer of a poll news, though it may look the
// same: the platform's own, and a held change of the mouse buttons that a
// status read moved along.
std::uint64_t changesSeen(const Runtime& r) {
    return r.idle.platformChanges + r.machine.changes.count(machine::Change::ButtonReport);
}

}  // namespace

void noteActivity() { ++runtime().idle.platformChanges; }

void notePoll(PollKind kind, std::uint64_t inputs, std::uint64_t result, WakeOn wakes) {
    Runtime& r = runtime();
    IdleWatch& w = r.idle;
    std::uint64_t key = inputs * 0x9E3779B97F4A7C15ull ^ static_cast<std::uint64_t>(kind);
    if (w.polls.size() > 4096) w.polls.clear();
    IdleWatch::PollRecord& record = w.polls[key];
    bool idle = false;
    if (record.result != result) {
        ++w.platformChanges;
        record.repeats = 1;
    } else if (record.seen != changesSeen(r)) {
        record.repeats = 1;
    } else if (++record.repeats >= IdleWatch::kIdlePolls) {
        idle = true;
    }
    // Every poll of the loop has run since the last change by the time one
    // of them has repeated itself kIdlePolls times.
    if (w.wakesSeen != changesSeen(r)) {
        w.pollWakes = WakeOn::Nothing;
        w.wakesSeen = changesSeen(r);
    }
    w.pollWakes = w.pollWakes | wakes;
    if (idle) {
        waitForNextEvent(w.pollWakes);
        ++w.platformChanges;
        record.repeats = 1;
    }
    record.result = result;
    record.seen = changesSeen(r);
}

namespace {

// When the clock or the minute event can end a wait for `wakes`.
machine::Nanoseconds wakeTime(Runtime& r, WakeOn wakes) {
    const machine::Nanoseconds now = r.machine.now();
    machine::Nanoseconds next = now + kLongestSleep;
    if (wakesOn(wakes, WakeOn::Tick)) next = std::min(next, nextTickTime(now));
    else if (wakesOn(wakes, WakeOn::Second)) next = std::min(next, nextSecondTime(now));
    // Also where the handler may not run now: a due tick ends WaitForKey.
    if (r.minuteHandler) next = std::min(next, std::max(r.minuteNextDue, now + 1));
    return next;
}

}  // namespace

void waitForNextEvent(WakeOn wakes, host::InputDelivery delivery) {
    Runtime& r = runtime();
    machine::Machine& m = r.machine;
    // A quick start's wait on the clock alone ends at once: the clock the
    // shell reads moves on to the tick it waits for, machine time does not.
    if (r.startUpQuickly && wakes == WakeOn::Tick) {
        const machine::Nanoseconds now = m.now();
        r.clockSkew += nextTickTime(now) - now;
        return;
    }
    const machine::Nanoseconds deadline = wakeTime(r, wakes);
    const machine::ChangeCounters& changes = m.changes;
    using machine::Change;
    const std::uint64_t keys = changes.count(Change::Key), pointer = changes.count(Change::Pointer);
    const std::uint64_t portChanges = changes.count(Change::PortAnswer), deviceEvents = changes.count(Change::DeviceEvent);
    const bool inputWakes = wakesOn(wakes, WakeOn::Key) || wakesOn(wakes, WakeOn::Pointer);
    // When only the deadline or a device can end the wait, the shell cannot
    // look at the machine before then: the background work up to then runs
    // at once, in one wake instead of one for each piece. A change it makes
    // is seen at its own time.
    const bool runAhead = !inputWakes && !wakesOn(wakes, WakeOn::Transfer);
    machine::Nanoseconds changeSeenAt = machine::kNever;
    for (;;) {
        if (runAhead && changeSeenAt == machine::kNever) changeSeenAt = m.scheduler.runBackgroundAhead(deadline);
        // Device events run on time even when nothing waits for them: the
        // sound card's next bytes are played meanwhile.
        const machine::Nanoseconds until = std::min({deadline, changeSeenAt, m.scheduler.nextEventTime()});
        if (inputWakes) r.host.waitUntil(until, delivery);
        else r.host.sleepUntil(until, delivery);
        m.advanceTo(r.host.now());
        if (m.quitRequested() || m.keyboard.breakPending() || m.now() >= deadline) return;
        if (m.now() >= changeSeenAt) return;
        if (wakesOn(wakes, WakeOn::Key) && changes.count(Change::Key) != keys) return;
        if (wakesOn(wakes, WakeOn::Pointer) && changes.count(Change::Pointer) != pointer) return;
        const bool changeNoted = changes.count(Change::PortAnswer) != portChanges && changeSeenAt == machine::kNever;
        if (wakesOn(wakes, WakeOn::PortChange) && changeNoted) return;
        if (wakesOn(wakes, WakeOn::Transfer) && changes.count(Change::DeviceEvent) != deviceEvents) return;
    }
}

void waitUntil(machine::Nanoseconds deadline, host::InputDelivery delivery) {
    Runtime& r = runtime();
    while (r.host.now() < deadline && !r.machine.quitRequested()) {
        machine::Nanoseconds next = std::min(deadline, r.machine.scheduler.nextEventTime());
        r.host.waitUntil(next, delivery);
        r.machine.advanceTo(r.host.now());
    }
    r.machine.advanceTo(r.host.now());
}

}  // namespace platform
