#include "platform/runtime.h"

#include <cassert>
#include <cmath>

#include "platform/dos_paths.h"
#include "platform/file_table.h"
#include "platform/minute_event.h"

namespace platform {

namespace {
Runtime* installed = nullptr;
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
    runDueMinuteHandler(r);
}

void noteActivity() { ++runtime().activity; }

void notePoll(PollKind kind, std::uint64_t inputs, std::uint64_t result) {
    Runtime& r = runtime();
    std::uint64_t key = inputs * 0x9E3779B97F4A7C15ull ^ static_cast<std::uint64_t>(kind);
    if (r.polls.size() > 4096) r.polls.clear();
    Runtime::PollRecord& record = r.polls[key];
    if (record.result != result) {
        ++r.activity;
        record.repeats = 1;
    } else if (record.activity != r.activity) {
        record.repeats = 1;
    } else if (++record.repeats >= Runtime::kIdlePolls) {
        waitForNextEvent();
        ++r.activity;
        record.repeats = 1;
    }
    record.result = result;
    record.activity = r.activity;
}

machine::Nanoseconds nextEventTime() {
    Runtime& r = runtime();
    machine::Nanoseconds now = r.machine.now();
    machine::Nanoseconds next = nextTickTime(now);
    next = std::min(next, r.machine.scheduler.nextEventTime());
    next = std::min(next, nextMinuteTickTime(r));
    return next;
}

void waitForNextEvent(host::InputDelivery delivery) {
    Runtime& r = runtime();
    r.host.waitUntil(nextEventTime(), delivery);
    r.machine.advanceTo(r.host.now());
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
    double seconds = runtime().host.timeOfDayAtStart() + static_cast<double>(t) * 1e-9;
    return std::fmod(seconds, 86400.0);
}

machine::Nanoseconds nextTickTime(machine::Nanoseconds t) {
    // Ticks count from midnight of the first day; a boundary at machine time
    // m satisfies (start + m) * rate = whole number.
    double start = runtime().host.timeOfDayAtStart();
    double absolute = start + static_cast<double>(t) * 1e-9;
    double nextTick = std::floor(absolute * machine::kTicksPerSecond) + 1;
    double at = nextTick / machine::kTicksPerSecond - start;
    auto ns = static_cast<machine::Nanoseconds>(std::ceil(at * 1e9));
    return ns > t ? ns : t + 1;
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
