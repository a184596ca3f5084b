/*
 * Writes interrupt frames on the emulated stack and reads the vector table, so that a C++ service
 * can send the processor on into a handler. raiseInterrupt finds the handler with readWord, then
 * lays down one of two frames with pushWord, depending on whether its service was entered through
 * its own stub.
 */
#include "machine/bios/program_calls.h"

#include "machine/bios/service_stubs.h"

namespace machine::bios {

using cpu::Processor;

void pushWord(Processor& p, std::uint16_t value) {
    // The offset wraps within 64 KiB: a push at SP 0000h lands at FFFEh.
    const auto sp = static_cast<std::uint16_t>(p.reg(cpu::SP) - 2);
    p.setReg(cpu::SP, sp);
    p.writeByte(p.segment(cpu::SS), sp, static_cast<std::uint8_t>(value));
    p.writeByte(p.segment(cpu::SS), static_cast<std::uint16_t>(sp + 1), static_cast<std::uint8_t>(value >> 8));
}

std::uint16_t readWord(const Processor& p, std::uint16_t seg, std::uint16_t offset) {
    return static_cast<std::uint16_t>(p.readByte(seg, offset) |
                                      (p.readByte(seg, static_cast<std::uint16_t>(offset + 1)) << 8));
}

void raiseInterrupt(Processor& p, std::uint8_t fromVector, std::uint8_t vector) {
    const std::uint16_t handlerIp = readWord(p, 0, static_cast<std::uint16_t>(vector * 4));
    const std::uint16_t handlerCs = readWord(p, 0, static_cast<std::uint16_t>(vector * 4 + 2));
    // A stub is three bytes long, so for vector 08h, whose stub starts at 1018h, IP is 101Bh when
    // the stub itself was run.
    const bool throughStub =
        p.segment(cpu::CS) == kStubSegment && p.ip() == static_cast<std::uint16_t>(stubOffset(fromVector) + 3);
    const auto interruptsOff = static_cast<std::uint16_t>(p.flags() & ~(cpu::flag::IF | cpu::flag::TF));
    if (throughStub) {
        // The stub returns as IRET does, into the handler, with interrupts off.
        pushWord(p, interruptsOff);
        pushWord(p, handlerCs);
        pushWord(p, handlerIp);
        return;
    }
    // The flags are pushed before IF and TF are cleared, so that the handler's IRET gives back the
    // interrupted program's own.
    pushWord(p, p.flags());
    pushWord(p, p.segment(cpu::CS));
    pushWord(p, p.ip());
    p.setFlags(interruptsOff);
    p.setSegment(cpu::CS, handlerCs);
    p.setIp(handlerIp);
}

void dropServices(Processor& p, std::initializer_list<std::uint8_t> vectors) {
    for (const std::uint8_t vector : vectors) p.setService(vector, nullptr, kStubSegment, stubOffset(vector));
}

void setFlag(Processor& p, std::uint16_t flag, bool on) {
    p.setFlags(static_cast<std::uint16_t>(on ? p.flags() | flag : p.flags() & ~flag));
}

}  // namespace machine::bios
