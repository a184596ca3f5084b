// Console input and output: functions 01h, 02h, 06h-0Ch of INT 21h, and
// Ctrl+C (INT 23h).
#include <string>

#include "machine/bios/service_stubs.h"
#include "platform/dos_kernel/dos_kernel.h"
#include "platform/dos_kernel/guest_memory.h"

namespace platform::dos_kernel {

namespace cpu = machine::cpu;

namespace {
constexpr std::uint8_t kCtrlC = 0x03, kBackspace = 0x08, kTab = 0x09, kReturn = 0x0D, kBell = 0x07;

void setAl(cpu::Processor& c, std::uint8_t value) {
    c.setReg(cpu::AX, static_cast<std::uint16_t>((c.reg(cpu::AX) & 0xFF00) | value));
}
}  // namespace

void DosKernel::wait(Cpu& c) {
    waited_ = true;
    c.waitInService();
}

void DosKernel::writeConsole(Cpu&, std::uint8_t character) {
    // Tabs go to the next column that is a multiple of 8, as DOS's console does.
    if (character == kTab) {
        do {
            console_.write(' ');
            ++column_;
        } while (column_ % 8 != 0);
        return;
    }
    console_.write(character);
    if (character == kReturn) column_ = 0;
    else if (character == kBackspace) column_ = column_ > 0 ? column_ - 1 : 0;
    else if (character >= 0x20) ++column_;
}

// INT 23h: the program's own handler, if it set one, else the program ends.
// The handler returns with IRET to the INT 21h that saw Ctrl+C, which then
// runs again.
void DosKernel::breakRequested(Cpu& c) {
    line_.clear();
    lineActive_ = false;
    const std::uint16_t off = peekWord(c, 0, 0x23 * 4), seg = peekWord(c, 0, 0x23 * 4 + 2);
    if (seg == machine::bios::kStubSegment && off == machine::bios::stubOffset(0x23)) {
        terminate(c, 0, 1);
        return;
    }
    cpu::Registers to = c.registers();
    const std::uint16_t sp = static_cast<std::uint16_t>(to.gpr[cpu::SP] - 6);
    pokeWord(c, to.seg[cpu::SS], sp, static_cast<std::uint16_t>(to.ip - 2));
    pokeWord(c, to.seg[cpu::SS], static_cast<std::uint16_t>(sp + 2), to.seg[cpu::CS]);
    pokeWord(c, to.seg[cpu::SS], static_cast<std::uint16_t>(sp + 4), to.flags);
    to.gpr[cpu::SP] = sp;
    to.seg[cpu::CS] = seg;
    to.ip = off;
    to.flags = static_cast<std::uint16_t>(to.flags & ~(cpu::flag::IF | cpu::flag::TF));
    transfer(c, to);
}

// A key's character; an extended key gives 0 now and its scan code at the
// next read. False when the service waits or Ctrl+C took over.
bool DosKernel::readKey(Cpu& c, std::uint8_t& character, bool echo, bool checkBreak) {
    if (pendingScan_ >= 0) {
        character = static_cast<std::uint8_t>(pendingScan_);
        pendingScan_ = -1;
        return true;
    }
    if (checkBreak && console_.takeBreak()) {
        breakRequested(c);
        return false;
    }
    if (!console_.keyReady()) {
        wait(c);
        return false;
    }
    const std::uint16_t key = console_.takeKey();
    character = static_cast<std::uint8_t>(key);
    if (character == 0) pendingScan_ = key >> 8;
    if (checkBreak && character == kCtrlC) {
        breakRequested(c);
        return false;
    }
    if (echo) writeConsole(c, character);
    return true;
}

// Typing a line into line_ with the keys that have come: Backspace takes
// back a character, Return ends the line. True once it has ended.
bool DosKernel::lineInput(Cpu& c, std::size_t most) {
    lineActive_ = true;
    for (;;) {
        std::uint8_t key = 0;
        if (!readKey(c, key, false, true)) return false;
        if (key == 0) {
            pendingScan_ = -1;  // editing keys are not built: ignored
            continue;
        }
        if (key == kReturn) {
            writeConsole(c, kReturn);
            lineActive_ = false;
            return true;
        }
        if (key == kBackspace) {
            if (!line_.empty()) {
                line_.pop_back();
                for (const std::uint8_t b : {kBackspace, std::uint8_t{' '}, kBackspace}) writeConsole(c, b);
            }
            continue;
        }
        if (line_.size() + 1 >= most) {
            writeConsole(c, kBell);
            continue;
        }
        line_.push_back(static_cast<char>(key));
        writeConsole(c, key);
    }
}

bool DosKernel::consoleService(Cpu& c, std::uint8_t function) {
    const std::uint8_t dl = static_cast<std::uint8_t>(c.reg(cpu::DX));
    std::uint8_t character = 0;
    switch (function) {
    case 0x01:
        if (readKey(c, character, true, true)) setAl(c, character);
        return true;
    case 0x02:
        if (console_.takeBreak()) return breakRequested(c), true;
        writeConsole(c, dl);
        setAl(c, dl);
        return true;
    case 0x06:
        if (dl != 0xFF) {
            writeConsole(c, dl);
            setAl(c, dl);
        } else if (pendingScan_ >= 0 || console_.keyReady()) {
            readKey(c, character, false, false);
            setAl(c, character);
            c.setFlags(static_cast<std::uint16_t>(c.flags() & ~cpu::flag::ZF));
        } else {
            setAl(c, 0);
            c.setFlags(static_cast<std::uint16_t>(c.flags() | cpu::flag::ZF));
        }
        return true;
    case 0x07:
    case 0x08:
        if (readKey(c, character, false, function == 0x08)) setAl(c, character);
        return true;
    case 0x09: {
        if (console_.takeBreak()) return breakRequested(c), true;
        const std::uint16_t ds = c.segment(cpu::DS);
        for (std::uint16_t off = c.reg(cpu::DX), n = 0; n < 0xFFFF; ++off, ++n) {
            const std::uint8_t b = c.readByte(ds, off);
            if (b == '$') break;
            writeConsole(c, b);
        }
        setAl(c, '$');
        return true;
    }
    case 0x0A: {
        const std::uint16_t ds = c.segment(cpu::DS), dx = c.reg(cpu::DX);
        const std::uint8_t most = c.readByte(ds, dx);
        if (most == 0 || !lineInput(c, most)) return true;
        c.writeByte(ds, static_cast<std::uint16_t>(dx + 1), static_cast<std::uint8_t>(line_.size()));
        pokeBytes(c, ds, static_cast<std::uint16_t>(dx + 2), line_ + '\r');
        line_.clear();
        return true;
    }
    case 0x0B:
        if (console_.takeBreak()) return breakRequested(c), true;
        setAl(c, pendingScan_ >= 0 || console_.keyReady() ? 0xFF : 0x00);
        return true;
    case 0x0C: {
        const std::uint8_t then = static_cast<std::uint8_t>(c.reg(cpu::AX));
        if (!flushed_) {
            while (console_.keyReady()) console_.takeKey();
            pendingScan_ = -1;
        }
        if (then != 0x01 && then != 0x06 && then != 0x07 && then != 0x08 && then != 0x0A) return true;
        waited_ = false;
        c.setReg(cpu::AX, static_cast<std::uint16_t>(then << 8 | then));
        consoleService(c, then);
        flushed_ = waited_;
        // A waiting service is asked again with AH=0Ch.
        if (waited_) c.setReg(cpu::AX, static_cast<std::uint16_t>(0x0C00 | then));
        return true;
    }
    default: return false;
    }
}

}  // namespace platform::dos_kernel
