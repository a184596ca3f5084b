#include "machine/cpu/processor.h"

#include "machine/conventional_memory.h"
#include "machine/interrupt_controller.h"
#include "machine/io_bus.h"

namespace machine::cpu {

namespace {
// The bytes of the service trap: 0F FF, then the vector.
constexpr std::uint8_t kTrapOpcode[2] = {0x0F, 0xFF};
}  // namespace

Processor::Processor(ConventionalMemory& memory, IoBus& io, InterruptController* interrupts)
    : mem_(memory.processorBytes()), io_(io), interrupts_(interrupts) {
    reset();
}

void Processor::reset() {
    regs_ = Registers{};
    for (int s = 0; s < 4; ++s) loadSegment(s, 0);
    loadSegment(CS, 0xF000);
    regs_.ip = 0xFFF0;
    msw_ = msw::AtReset;
    idtBase_ = 0;
    idtLimit_ = 0x3FF;
    shadow_ = trapPending_ = halted_ = protectedModeAsked_ = false;
    attention_ = true;
}

// Between two instructions: the single-step trap of the one before, the
// interrupt shadow of STI, MOV SS and POP SS, a hardware interrupt, a halt.
// False when the processor cannot go on in this slice.
bool Processor::handleAttention() {
    if (overrun_) undoOverrun();
    if (protectedModeAsked_) return false;
    if (trapPending_) {
        trapPending_ = false;
        interrupt(1);
    }
    if (shadow_) {
        // The next instruction runs before any interrupt is looked at.
        shadow_ = false;
        return true;
    }
    attention_ = false;
    if (interrupts_ != nullptr) {
        seenInterruptChanges_ = interrupts_->changes();
        if (regs_.flags & flag::IF) takeHardwareInterrupt();
    }
    if (regs_.flags & flag::TF) trapPending_ = attention_ = true;
    if (halted_) {
        attention_ = true;
        return false;
    }
    return true;
}

// The instruction that overran its segment leaves the registers as it found
// them and raises interrupt 13 with its own address.
void Processor::undoOverrun() {
    overrun_ = false;
    regs_ = saved_;
    for (int s = 0; s < 4; ++s) base_[s] = static_cast<std::uint32_t>(regs_.seg[s]) << 4;
    shadow_ = halted_ = protectedModeAsked_ = false;
    fault(13);
}

void Processor::takeHardwareInterrupt() {
    const int line = interrupts_->acknowledge();
    if (line < 0) return;
    halted_ = false;
    interrupt(static_cast<std::uint8_t>(kIrqVectorBase + line));
}

void Processor::interrupt(std::uint8_t vector) {
    halted_ = false;
    if (callService(vector)) return;
    push(flag::canonical(regs_.flags));
    regs_.flags &= static_cast<std::uint16_t>(~(flag::IF | flag::TF));
    push(regs_.seg[CS]);
    push(regs_.ip);
    const std::uint32_t entry = idtBase_ + vector * 4u;
    const auto at = [this](std::uint32_t a) { return mem_[a & a20Mask_]; };
    regs_.ip = static_cast<std::uint16_t>(at(entry) | (at(entry + 1) << 8));
    loadSegment(CS, static_cast<std::uint16_t>(at(entry + 2) | (at(entry + 3) << 8)));
}

// A fault pushes the address of the instruction that caused it, prefixes
// included.
void Processor::fault(std::uint8_t vector) {
    regs_.ip = startIp_;
    interrupt(vector);
}

bool Processor::callService(std::uint8_t vector) {
    if (!services_[vector]) return false;
    const std::uint32_t entry = idtBase_ + vector * 4u;
    std::uint32_t now = 0;
    for (int i = 3; i >= 0; --i) now = (now << 8) | mem_[(entry + static_cast<std::uint32_t>(i)) & a20Mask_];
    // A program's own handler in the table comes first.
    if (now != serviceEntry_[vector]) return false;
    services_[vector](*this);
    // A waiting service is asked again by the same INT.
    if (waiting_) regs_.ip = startIp_;
    attention_ = true;
    return true;
}

// 0F FF vector, reached when a program's handler chains on to the entry
// that setService put into the table: the service runs, then returns as
// IRET does, with the arithmetic flags the service left.
void Processor::serviceTrap() {
    const std::uint8_t vector = fetch8();
    if (!services_[vector]) return fault(6);
    services_[vector](*this);
    if (waiting_) {
        regs_.ip = startIp_;
        return;
    }
    const std::uint16_t ip = pop(), cs = pop();
    const std::uint16_t pushed = pop();
    farJump(cs, ip);
    setFlags(static_cast<std::uint16_t>((pushed & ~flag::Arith) | (regs_.flags & flag::Arith)));
}

void Processor::setService(std::uint8_t vector, Service service, std::uint16_t stubSegment, std::uint16_t stubOffset) {
    services_[vector] = std::move(service);
    serviceEntry_[vector] = (static_cast<std::uint32_t>(stubSegment) << 16) | stubOffset;
    const std::uint32_t entry = idtBase_ + vector * 4u;
    for (std::uint32_t i = 0; i < 4; ++i)
        mem_[(entry + i) & a20Mask_] = static_cast<std::uint8_t>(serviceEntry_[vector] >> (8 * i));
    const std::uint8_t stub[3] = {kTrapOpcode[0], kTrapOpcode[1], vector};
    const std::uint32_t at = (static_cast<std::uint32_t>(stubSegment) << 4) + stubOffset;
    for (std::uint32_t i = 0; i < 3; ++i) mem_[(at + i) & a20Mask_] = stub[i];
}

void Processor::loadSegment(int s, std::uint16_t value) {
    regs_.seg[s] = value;
    base_[s] = static_cast<std::uint32_t>(value) << 4;
}

void Processor::setSegment(Segment s, std::uint16_t value) { loadSegment(s, value); }

void Processor::setFlags(std::uint16_t value) {
    regs_.flags = flag::canonical(value);
    if (regs_.flags & (flag::IF | flag::TF)) attention_ = true;
}

void Processor::setIf(bool on) {
    if (on) {
        regs_.flags |= flag::IF;
        attention_ = true;
    } else {
        regs_.flags &= static_cast<std::uint16_t>(~flag::IF);
    }
}

std::uint8_t Processor::readByte(std::uint16_t s, std::uint16_t offset) const {
    const std::uint32_t a = ((static_cast<std::uint32_t>(s) << 4) + offset) & a20Mask_;
    if (a - MemoryWindow::kStart < windowBytes_) return window_->read(a);
    return mem_[a];
}

void Processor::writeByte(std::uint16_t s, std::uint16_t offset, std::uint8_t value) {
    const std::uint32_t a = ((static_cast<std::uint32_t>(s) << 4) + offset) & a20Mask_;
    if (a - MemoryWindow::kStart < windowBytes_) return window_->write(a, value);
    mem_[a] = value;
}

// A word goes to a byte-wide device as two bytes, low first.
std::uint8_t Processor::portIn8(std::uint16_t port) { return io_.read(port); }

std::uint16_t Processor::portIn16(std::uint16_t port) {
    const std::uint8_t lo = io_.read(port);
    return static_cast<std::uint16_t>(lo | (io_.read(static_cast<std::uint16_t>(port + 1)) << 8));
}

// A write may unmask or end an interrupt, or make a device raise a line:
// the interrupt controller is looked at again when anything in it changed
// since it was last looked at (by this write or before it).
void Processor::portOut8(std::uint16_t port, std::uint8_t v) {
    io_.write(port, v);
    noteInterruptChanges();
}

void Processor::portOut16(std::uint16_t port, std::uint16_t v) {
    io_.write(port, static_cast<std::uint8_t>(v));
    io_.write(static_cast<std::uint16_t>(port + 1), static_cast<std::uint8_t>(v >> 8));
    noteInterruptChanges();
}

void Processor::noteInterruptChanges() {
    if (interrupts_ != nullptr && interrupts_->changes() != seenInterruptChanges_) attention_ = true;
}

}  // namespace machine::cpu
