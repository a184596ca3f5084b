#include "platform/runtime.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "platform/command_report.h"
#include "platform/dos_paths.h"
#include "platform/file_table.h"
#include "platform/minute_event.h"

namespace platform {

namespace {
Runtime* installed = nullptr;
// A sleeping loop looks again at least this often, whatever it waits for.
constexpr machine::Nanoseconds kLongestSleep = machine::kNanosecondsPerSecond;
}  // namespace

Runtime::Runtime(machine::Machine& m, host::Host& h, RuntimeOptions o)
    : machine(m), host(h), options(std::move(o)), drives(std::make_unique<DosDrives>()),
      files(std::make_unique<FileTable>()) {}

Runtime::~Runtime() = default;

Runtime& runtime() {
    assert(installed && "no platform runtime installed");
    return *installed;
}

void installRuntime(Runtime* r) { installed = r; }

void checkBreakAndQuit(Where where) {
    Runtime& r = runtime();
    if (r.machine.keyboard.takeCtrlBreak()) {
        r.machine.keyboard.discardAll();
        RaiseFailure(Failure::Break, where);
    }
    if (r.machine.quitRequested()) throw ProgramEnd{};
}

void enterOperation(Where where) {
    Runtime& r = runtime();
    r.host.pump(host::InputDelivery::Deliver);
    r.machine.advanceTo(r.host.now());
    checkBreakAndQuit(where);
    expireCommandNotice(r);
    runDueMinuteHandler(r);
}

void noteActivity() { ++runtime().activity; }

void notePoll(PollKind kind, std::uint64_t inputs, std::uint64_t result, WakeOn wakes) {
    Runtime& r = runtime();
    std::uint64_t key = inputs * 0x9E3779B97F4A7C15ull ^ static_cast<std::uint64_t>(kind);
    if (r.polls.size() > 4096) r.polls.clear();
    Runtime::PollRecord& record = r.polls[key];
    bool idle = false;
    if (record.result != result) {
        ++r.activity;
        record.repeats = 1;
    } else if (record.activity != r.activity) {
        record.repeats = 1;
    } else if (++record.repeats >= Runtime::kIdlePolls) {
        idle = true;
    }
    // Every poll of the loop has run since the last change by the time one
    // of them has repeated itself kIdlePolls times.
    if (r.wakesActivity != r.activity) {
        r.pollWakes = WakeOn::Nothing;
        r.wakesActivity = r.activity;
    }
    r.pollWakes = r.pollWakes | wakes;
    if (idle) {
        waitForNextEvent(r.pollWakes);
        ++r.activity;
        record.repeats = 1;
    }
    record.result = result;
    record.activity = r.activity;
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
    const std::uint64_t keys = m.keyboard.generation(), pointer = m.mouse.generation();
    const std::uint64_t portChanges = m.scheduler.visibleChanges(), deviceEvents = m.scheduler.eventsRun();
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
        if (wakesOn(wakes, WakeOn::Key) && m.keyboard.generation() != keys) return;
        if (wakesOn(wakes, WakeOn::Pointer) && m.mouse.generation() != pointer) return;
        const bool changeNoted = m.scheduler.visibleChanges() != portChanges && changeSeenAt == machine::kNever;
        if (wakesOn(wakes, WakeOn::PortChange) && changeNoted) return;
        if (wakesOn(wakes, WakeOn::Transfer) && m.scheduler.eventsRun() != deviceEvents) return;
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

double timeOfDaySeconds(machine::Nanoseconds t) {
    t += runtime().clockSkew;
    double seconds = runtime().host.timeOfDayAtStart() + static_cast<double>(t) * 1e-9;
    return std::fmod(seconds, 86400.0);
}

std::uint32_t ticksSinceMidnight(machine::Nanoseconds t) {
    t += runtime().clockSkew;
    const double absolute = runtime().host.timeOfDayAtStart() + static_cast<double>(t) * 1e-9;
    const auto ticks = static_cast<std::uint64_t>(std::floor(absolute * machine::kTicksPerSecond));
    return static_cast<std::uint32_t>(ticks % machine::kTicksPerDay);
}

int secondOfDay(std::uint32_t ticks) { return static_cast<int>(std::floor(ticks / machine::kTicksPerSecond)); }

machine::Nanoseconds nextSecondTime(machine::Nanoseconds t) {
    const int second = secondOfDay(ticksSinceMidnight(t));
    // A second holds 18 or 19 ticks; the bound only guards the arithmetic.
    machine::Nanoseconds at = t;
    for (int tick = 0; tick < 40; ++tick) {
        at = nextTickTime(at);
        if (secondOfDay(ticksSinceMidnight(at)) != second) break;
    }
    return at;
}

machine::Nanoseconds nextTickTime(machine::Nanoseconds t) {
    // Ticks count from midnight of the first day; a boundary at machine time
    // m satisfies (start + m) * rate = whole number.
    const machine::Nanoseconds skew = runtime().clockSkew;
    t += skew;
    double start = runtime().host.timeOfDayAtStart();
    double absolute = start + static_cast<double>(t) * 1e-9;
    double nextTick = std::floor(absolute * machine::kTicksPerSecond) + 1;
    double at = nextTick / machine::kTicksPerSecond - start;
    auto ns = static_cast<machine::Nanoseconds>(std::ceil(at * 1e9));
    return (ns > t ? ns : t + 1) - skew;
}

std::string callerName(const Where& where) {
    // "void LoadLinks()" or "std::string Foo::bar(int)": keep the bare name.
    std::string name = where.function_name();
    auto paren = name.find('(');
    if (paren != std::string::npos) name.erase(paren);
    auto space = name.rfind(' ');
    if (space != std::string::npos) name.erase(0, space + 1);
    auto scope = name.rfind("::");
    if (scope != std::string::npos) name.erase(0, scope + 2);
    return name.empty() ? "the shell" : name;
}

}  // namespace platform
