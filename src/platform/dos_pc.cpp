#include "platform/dos_pc.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "machine/bios/service_stubs.h"
#include "machine/machine.h"
#include "platform/dos_pc_devices.h"
#include "platform/dos_pc_loop.h"

namespace platform {

namespace {

constexpr std::uint8_t kUndefinedOpcodeVector = 6;
constexpr std::uint8_t kExpandedMemoryVector = 0x67;
constexpr std::uint8_t kEndOfInterrupt = 0x20;
// DOS ends a program whose division overflowed with "Divide overflow".
constexpr int kDivideOverflowStatus = 0xFF;
// Bytes looked at after CS:IP: a few prefixes and a two-byte opcode.
constexpr std::size_t kCodeLookedAt = 8;

bool isPrefixOf286(std::uint8_t b) {
    return b == 0xF0 || b == 0xF2 || b == 0xF3 || b == 0x26 || b == 0x2E || b == 0x36 || b == 0x3E;
}

// The 386's second bytes after 0Fh: MOV to and from its control, debug and
// test registers, the long conditional jumps, SETcc, FS and GS, the bit
// instructions, the double shifts, IMUL r, r/m and the zero- and
// sign-extending moves.
bool is386Extended(std::uint8_t b) {
    if (b >= 0x20 && b <= 0x26) return true;
    if (b >= 0x80 && b <= 0x9F) return true;
    return b >= 0xA0 && b <= 0xBF && b != 0xA2 && b != 0xA6 && b != 0xA7 && b != 0xAA && b != 0xAE &&
           b != 0xB0 && b != 0xB1 && b != 0xB8 && b != 0xB9;
}

std::string hexBytes(const std::uint8_t* code, std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        char byte[4];
        std::snprintf(byte, sizeof byte, "%02X", code[i]);
        text += (i ? " " : "") + std::string(byte);
    }
    return text + "h";
}

}  // namespace

std::string undefinedInstruction(const std::uint8_t* code, std::size_t bytes) {
    std::size_t at = 0;
    while (at < bytes && isPrefixOf286(code[at])) ++at;
    const std::size_t shown = std::min(bytes, at + 2);
    if (at < bytes) {
        const std::uint8_t op = code[at];
        const bool prefix386 = op == 0x64 || op == 0x65 || op == 0x66 || op == 0x67;
        const bool extended386 = op == 0x0F && at + 1 < bytes && is386Extended(code[at + 1]);
        if (prefix386 || extended386) return "a 386 instruction (" + hexBytes(code, shown) + ")";
    }
    return "an instruction the 80286 does not have (" + hexBytes(code, shown) + ")";
}

machine::Nanoseconds DosPcClock::at(std::uint64_t count) const { return base + instructionTime(count - counted, rate); }

DosPc::DosPc(machine::Machine& machine, DosPcSetup setup)
    : machine_(machine),
      savedMemory_(machine.memory.processorBytes(),
                   machine.memory.processorBytes() + machine::ConventionalMemory::kProcessorBytes),
      savedInterruptMask_(machine.interruptController.mask()),
      cpu_(machine.memory, machine.io, &machine.interruptController),
      clock_{machine.now(), 0, std::max<std::uint64_t>(1, setup.instructionsPerSecond)},
      drives_(std::move(setup.drives)) {
    registerRefusals();
    // A program found waiting stops its slice: the loop lets it sleep.
    polls_.whenIdle([this] { cpu_.endSlice(); });
    polls_.measureBy([this] { return cpu_.instructionCount(); });
    DosPcHooks hooks{[this] { return programTime(); }, [this](const std::string& what) { refuse(what); },
                     std::move(setup.unbuilt)};
    devices_ = std::make_unique<DosPcDevices>(machine_, cpu_, polls_, drives_, setup.start, hooks);
}

DosPc::~DosPc() {
    devices_.reset();
    std::memcpy(machine_.memory.processorBytes(), savedMemory_.data(), savedMemory_.size());
    if (machine_.interruptController.mask() != savedInterruptMask_)
        machine_.io.write(machine::InterruptController::kDataPort, savedInterruptMask_);
}

machine::Nanoseconds DosPc::programTime() const {
    return std::max(machine_.now(), clock_.at(cpu_.instructionCount()));
}

std::uint16_t DosPc::start(const std::string& dosPath, const std::string& tail, std::vector<std::string> environment) {
    devices_->kernel.environment = std::move(environment);
    return devices_->kernel.start(dosPath, tail);
}

void DosPc::between() {
    if (devices_->kernel.ended()) end(devices_->kernel.exitCode());
    if (over()) return;
    // Ctrl+Break is the runner's: it ends the program (runDosPc).
    if (!machine_.keyboard.breakPending()) devices_->controller.takeFrom(machine_.keyboard);
    if (devices_->mouse.pending()) devices_->mouse.callHandler(cpu_);
    cpu_.noteInterruptLine();
}

void DosPc::end(int status) {
    if (over()) return;
    status_ = status;
    cpu_.endSlice();
}

void DosPc::refuse(const std::string& what) {
    if (over()) return;
    refusal_ = what;
    cpu_.endSlice();
}

// What a vector does before a service of the BIOS or DOS takes it: a
// hardware interrupt is acknowledged, the processor's own traps return, a
// divide error ends the program as DOS does, and any other INT is a service
// this PC does not have.
void DosPc::registerDefault(std::uint8_t vector) {
    using machine::bios::kStubSegment;
    using machine::bios::stubOffset;
    const bool primaryLine = vector >= 0x08 && vector <= 0x0F, secondaryLine = vector >= 0x70 && vector <= 0x77;
    machine::cpu::Processor::Service service;
    if (primaryLine || secondaryLine) {
        service = [this](machine::cpu::Processor&) {
            machine_.io.write(machine::InterruptController::kCommandPort, kEndOfInterrupt);
        };
    } else if (vector == 0x00) {
        service = [this](machine::cpu::Processor&) { end(kDivideOverflowStatus); };
    } else if (vector < 0x08 || vector == 0x1B || vector == 0x1C) {
        service = [](machine::cpu::Processor&) {};
    } else {
        service = [this, vector](machine::cpu::Processor& cpu) {
            char name[48];
            std::snprintf(name, sizeof name, "INT %02Xh function %02Xh", vector, cpu.reg(machine::cpu::AX) >> 8);
            refuse(name);
        };
    }
    cpu_.setService(vector, std::move(service), kStubSegment, stubOffset(vector));
}

void DosPc::registerRefusals() {
    using machine::bios::kStubSegment;
    using machine::bios::stubOffset;
    for (int vector = 0; vector < 256; ++vector) registerDefault(static_cast<std::uint8_t>(vector));
    cpu_.setService(
        kUndefinedOpcodeVector, [this](machine::cpu::Processor& cpu) { undefinedOpcode(cpu); }, kStubSegment,
        stubOffset(kUndefinedOpcodeVector));
    cpu_.setService(
        kExpandedMemoryVector, [this](machine::cpu::Processor&) { refuse("EMS (INT 67h)"); }, kStubSegment,
        stubOffset(kExpandedMemoryVector));
}

// The fault leaves CS:IP at the instruction the processor did not know.
void DosPc::undefinedOpcode(machine::cpu::Processor& cpu) {
    std::uint8_t code[kCodeLookedAt];
    const std::uint16_t cs = cpu.segment(machine::cpu::CS), ip = cpu.ip();
    for (std::size_t i = 0; i < kCodeLookedAt; ++i)
        code[i] = cpu.readByte(cs, static_cast<std::uint16_t>(ip + i));
    refuse(undefinedInstruction(code, kCodeLookedAt));
}

}  // namespace platform
