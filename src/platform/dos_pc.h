#pragma once
// One DOS program's PC, for the length of its run: a processor on the
// shell's own machine (its memory, ports and interrupt controller), the
// services that refuse what this PC does not have, and the program's end.
// Made when the program starts and destroyed when it ends: the shell's
// display, its memory, the interrupt controller's mask and the A20 gate are
// given back then, so that the shell's machine is as it was before.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "machine/cpu/processor.h"
#include "machine/poll_count.h"
#include "machine/vga.h"

namespace machine {
class Machine;
}

namespace platform {

class DosPc {
public:
    explicit DosPc(machine::Machine& machine);
    ~DosPc();
    DosPc(const DosPc&) = delete;
    DosPc& operator=(const DosPc&) = delete;

    machine::Machine& machine() { return machine_; }
    machine::cpu::Processor& processor() { return cpu_; }
    machine::PollCount& polls() { return polls_; }

    // The program ended with `status` (INT 20h, INT 21h 4Ch): the slice ends.
    void end(int status);
    // The program needs `what` ("protected mode", "EMS (INT 67h)"), which
    // this PC does not have: it is stopped, the first reason kept.
    void refuse(const std::string& what);

    bool over() const { return status_.has_value() || !refusal_.empty(); }
    std::optional<int> exitStatus() const { return status_; }
    const std::string& refusal() const { return refusal_; }

private:
    struct SavedDisplay {
        machine::VideoMode mode = machine::VideoMode::Text80x25;
        std::vector<std::uint8_t> pixels;
        std::vector<machine::Vga::TextCell> cells;
    };
    void registerDefault(std::uint8_t vector);
    void registerRefusals();
    void undefinedOpcode(machine::cpu::Processor& cpu);
    void restoreDisplay();

    machine::Machine& machine_;
    std::vector<std::uint8_t> savedMemory_;
    SavedDisplay savedDisplay_;
    std::uint8_t savedInterruptMask_;
    machine::cpu::Processor cpu_;
    machine::PollCount polls_;
    std::optional<int> status_;
    std::string refusal_;
};

// What an undefined opcode at `code` (the bytes at CS:IP) is: "a 386
// instruction (66h ...)" for the 386's prefixes and two-byte forms, else
// "an instruction the 80286 does not have (...)".
std::string undefinedInstruction(const std::uint8_t* code, std::size_t bytes);

}  // namespace platform
