/*
 * Holds the one installed runtime and turns host and machine time into the clock of the day.
 * Operations start with enterOperation, which takes in input and advances the machine before it
 * looks for a break or a quit and lets a due minute handler run, so a runtime must be installed
 * first. The clock functions work in machine time and apply clockSkew themselves; a caller that
 * added it too would count it twice.
 */
#include "platform/runtime.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "host/system/host_programs.h"
#include "platform/command_report.h"
#include "platform/dos_paths.h"
#include "platform/file_table.h"
#include "platform/minute_event.h"

namespace platform {

namespace {
Runtime* installed = nullptr;
}  // namespace

// Members are built in the order the class declares them, so options is filled before environment
// reads its defaults; o has been moved from by then.
Runtime::Runtime(machine::Machine& m, host::Host& h, RuntimeOptions o)
    : machine(m), host(h), options(std::move(o)), drives(std::make_unique<DosDrives>()),
      files(std::make_unique<FileTable>()), environment(host::hostEnvironment(), options.environmentDefaults) {}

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
        // Tested for a difference, not for a greater value, so the step from second 86399 to 0 at
        // midnight ends the search too.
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
    // The + 1 makes the tick a later one even when t lies on a boundary: from 0 with a start at
    // midnight and about 18.2 ticks a second, tick 1 comes at about 54.9 ms.
    double nextTick = std::floor(absolute * machine::kTicksPerSecond) + 1;
    double at = nextTick / machine::kTicksPerSecond - start;
    auto ns = static_cast<machine::Nanoseconds>(std::ceil(at * 1e9));
    // Rounding in the doubles could give a time not after t; the step of 1 ns keeps the loop in
    // nextSecondTime moving forward.
    return (ns > t ? ns : t + 1) - skew;
}

std::string callerName(const Where& where) {
    // "void LoadLinks()" or "std::string Foo::bar(int)": keep the bare name.
    std::string name = where.function_name();
    // The parameters go first, since they may hold blanks and scopes of their own. The second
    // example becomes "std::string Foo::bar", then "Foo::bar", then "bar".
    auto paren = name.find('(');
    if (paren != std::string::npos) name.erase(paren);
    auto space = name.rfind(' ');
    if (space != std::string::npos) name.erase(0, space + 1);
    auto scope = name.rfind("::");
    if (scope != std::string::npos) name.erase(0, scope + 2);
    return name.empty() ? "the shell" : name;
}

}  // namespace platform
