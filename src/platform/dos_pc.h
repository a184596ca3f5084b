#pragma once
// One DOS program's PC, for the length of its run: a processor on the
// shell's own machine (its memory, ports and interrupt controller), the
// devices, BIOS and DOS of a program (platform/dos_pc_devices.h), the
// services that refuse what this PC does not have, and the program's end.
// Made when the program starts and destroyed when it ends: the shell's
// memory, the interrupt controller's mask and the A20 gate are given back
// then, and the display by the program's display adapter
// (machine/vga_program_display.h), so that the shell's machine is as it was
// before.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "machine/bios/timer_bios.h"
#include "machine/cpu/processor.h"
#include "machine/machine_time.h"
#include "machine/poll_count.h"
#include "platform/dos_paths.h"

namespace machine {
class Machine;
}

namespace platform {

struct DosPcDevices;

// Machine time of the program's instructions: from `base` on, when the
// count stood at `counted`, at `rate` instructions a second. Set again
// after every sleep, when machine time moved on without instructions.
struct DosPcClock {
    machine::Nanoseconds base = 0;
    std::uint64_t counted = 0;
    std::uint64_t rate = machine::kPeriodInstructionsPerSecond;
    machine::Nanoseconds at(std::uint64_t count) const;
    void restart(machine::Nanoseconds now, std::uint64_t count) {
        base = now;
        counted = count;
    }
};

struct DosPcSetup {
    // The drives the program sees: a copy of the shell's, so that its
    // current drive and directories stay its own.
    DosDrives drives;
    // The real-time clock at the start.
    machine::bios::DateTime start;
    std::uint64_t instructionsPerSecond = machine::kPeriodInstructionsPerSecond;
    // A DOS function the program asked for that is not built, said once
    // a function; empty, nothing is said.
    std::function<void(const std::string& what)> unbuilt;
};

class DosPc {
public:
    explicit DosPc(machine::Machine& machine, DosPcSetup setup = {});
    ~DosPc();
    DosPc(const DosPc&) = delete;
    DosPc& operator=(const DosPc&) = delete;

    machine::Machine& machine() { return machine_; }
    machine::cpu::Processor& processor() { return cpu_; }
    machine::PollCount& polls() { return polls_; }
    DosPcClock& clock() { return clock_; }
    // Machine time as the program's instructions have reached it; while
    // the program sleeps, the machine's.
    machine::Nanoseconds programTime() const;

    // Loads the program `dosPath` with its command tail and environment
    // ("NAME=value"); 0, or the DOS error that kept it from starting.
    std::uint16_t start(const std::string& dosPath, const std::string& tail, std::vector<std::string> environment);
    // Between slices, after the events due: the keys typed go to the
    // keyboard controller, the program's mouse handler is called, the
    // interrupt line is looked at again, and the end of DOS's last program
    // ends the run.
    void between();

    // The program ended with `status` (INT 20h, INT 21h 4Ch): the slice ends.
    void end(int status);
    // The program needs `what` ("protected mode", "EMS (INT 67h)"), which
    // this PC does not have: it is stopped, the first reason kept.
    void refuse(const std::string& what);

    bool over() const { return status_.has_value() || !refusal_.empty(); }
    std::optional<int> exitStatus() const { return status_; }
    const std::string& refusal() const { return refusal_; }

private:
    void registerDefault(std::uint8_t vector);
    void registerRefusals();
    void undefinedOpcode(machine::cpu::Processor& cpu);

    machine::Machine& machine_;
    std::vector<std::uint8_t> savedMemory_;
    std::uint8_t savedInterruptMask_;
    machine::cpu::Processor cpu_;
    machine::PollCount polls_;
    DosPcClock clock_;
    std::optional<int> status_;
    std::string refusal_;
    DosDrives drives_;
    // Last: made after the default services, gone before the memory is given back.
    std::unique_ptr<DosPcDevices> devices_;
};

// What an undefined opcode at `code` (the bytes at CS:IP) is: "a 386
// instruction (66h ...)" for the 386's prefixes and two-byte forms, else
// "an instruction the 80286 does not have (...)".
std::string undefinedInstruction(const std::uint8_t* code, std::size_t bytes);

}  // namespace platform
