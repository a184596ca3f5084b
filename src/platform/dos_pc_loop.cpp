#include "platform/dos_pc_loop.h"

#include <algorithm>

#include "host/host.h"
#include "machine/machine.h"
#include "platform/dos_pc.h"

namespace platform {

machine::Nanoseconds instructionTime(std::uint64_t instructions, std::uint64_t rate) {
    constexpr machine::Nanoseconds kSecond = machine::kNanosecondsPerSecond;
    return instructions / rate * kSecond + instructions % rate * kSecond / rate;
}

std::uint64_t instructionsIn(machine::Nanoseconds span, std::uint64_t rate) {
    constexpr machine::Nanoseconds kSecond = machine::kNanosecondsPerSecond;
    const std::uint64_t whole = span / kSecond * rate;
    const std::uint64_t part = (span % kSecond * rate + kSecond - 1) / kSecond;
    return std::max<std::uint64_t>(1, whole + part);
}

namespace {

using machine::Nanoseconds;

// What the user can send between slices: keys, the pointer, a closed window.
class InputWatch {
public:
    explicit InputWatch(const machine::Machine& m) : m_(m), seen_(counts()) {}
    // Whether input came since last asked.
    bool arrived() {
        const std::uint64_t now = counts();
        const bool moved = now != seen_;
        seen_ = now;
        return moved;
    }

private:
    std::uint64_t counts() const {
        using machine::Change;
        return m_.changes.count(Change::Key) + m_.changes.count(Change::Pointer);
    }
    const machine::Machine& m_;
    std::uint64_t seen_;
};

// Brings the host's clock up to machine time: the window waits for the
// real time to come, the headless host's virtual clock moves to it, each
// delivering the input due meanwhile.
void keepPace(host::Host& host, machine::Machine& m) {
    if (host.now() >= m.now()) {
        host.pump(host::InputDelivery::Deliver);
        return;
    }
    while (host.now() < m.now() && !m.quitRequested()) host.waitUntil(m.now(), host::InputDelivery::Deliver);
}

// The program waits: the machine sleeps until input comes, the next device
// event is due or the answer of one of its polls changes by itself (the
// retrace bit), and machine time follows the host's clock. It stops at the
// deadline however late the host woke, so that the program sees what the
// deadline brings (a retrace lasts a few hundredths of a millisecond);
// a window's machine time then runs behind the host's a moment and catches
// up.
// True when input ended the sleep.
bool sleepUntilNews(host::Host& host, machine::Machine& m, InputWatch& input, const machine::PollCount& polls) {
    const Nanoseconds deadline =
        std::min({m.scheduler.nextEventTime(), polls.nextChange(), m.now() + kLongestIdleWait});
    while (!m.quitRequested() && !m.keyboard.breakPending() && host.timeLeftForPrograms() != 0) {
        if (m.now() >= deadline) return false;
        host.waitUntil(deadline, host::InputDelivery::Deliver);
        m.advanceTo(std::min(host.now(), deadline));
        if (input.arrived()) return true;
        if (m.now() >= deadline) return false;
    }
    return false;
}

}  // namespace

DosPcEnd runDosPc(DosPc& pc, host::Host& host, const DosPcPace& pace) {
    machine::Machine& m = pc.machine();
    machine::cpu::Processor& cpu = pc.processor();
    m.advanceTo(host.now());
    DosPcClock& clock = pc.clock();
    clock.rate = std::max<std::uint64_t>(1, pace.instructionsPerSecond);
    clock.restart(m.now(), cpu.instructionCount());
    InputWatch input(m);
    for (;;) {
        if (pc.over()) return DosPcEnd::Over;
        if (m.keyboard.takeCtrlBreak()) return DosPcEnd::CtrlBreak;
        // A script's end asks the shell to quit too: said as the script's.
        if (host.timeLeftForPrograms() == 0) return DosPcEnd::ScriptOver;
        if (m.quitRequested()) return DosPcEnd::WindowClosed;
        const Nanoseconds now = m.now();
        const Nanoseconds until = std::min(m.scheduler.nextEventTime(), now + kPumpEvery);
        const machine::cpu::Stop stop = cpu.run(instructionsIn(until > now ? until - now : 0, clock.rate));
        if (stop == machine::cpu::Stop::ProtectedMode) pc.refuse("protected mode");
        m.advanceTo(clock.at(cpu.instructionCount()));
        pc.between();
        if (pc.over()) continue;
        const bool waits = stop == machine::cpu::Stop::Halted || stop == machine::cpu::Stop::Waiting || pc.polls().idle();
        bool inputCame = false;
        if (waits) {
            inputCame = sleepUntilNews(host, m, input, pc.polls());
            clock.restart(m.now(), cpu.instructionCount());
            pc.between();
        } else {
            keepPace(host, m);
        }
        // A program still waiting after the sleep ends its slice at its
        // first poll that finds nothing new; input starts the count again.
        pc.polls().reached(m.now());
        if (input.arrived() || inputCame) pc.polls().changed();
    }
}

}  // namespace platform
