// The group opcodes (the ModR/M reg field picks the operation), multiply
// and divide, the decimal adjusts, ENTER, BOUND, LES/LDS, the coprocessor
// escapes and the 0Fh forms of the 286.
#include "machine/cpu/alu.h"
#include "machine/cpu/processor.h"

namespace machine::cpu {

namespace {
std::uint16_t s8(std::uint8_t b) { return static_cast<std::uint16_t>(static_cast<std::int8_t>(b)); }
}  // namespace

void Processor::groupImmediate(std::uint8_t op) {
    const ModRm m = decode();
    std::uint16_t& f = regs_.flags;
    if (op == 0x81 || op == 0x83) {
        const std::uint16_t imm = op == 0x81 ? fetch16() : s8(fetch8());
        const auto r = alu::op<std::uint16_t>(m.reg, f, getRm16(m), imm);
        if (m.reg != 7) setRm16(m, r);
    } else {
        const std::uint8_t imm = fetch8();
        const auto r = alu::op<std::uint8_t>(m.reg, f, getRm8(m), imm);
        if (m.reg != 7) setRm8(m, r);
    }
}

void Processor::groupShift(std::uint8_t op) {
    const ModRm m = decode();
    unsigned count = 1;
    if (op == 0xC0 || op == 0xC1) count = fetch8();
    else if (op == 0xD2 || op == 0xD3) count = r8(CX);
    // The 286 uses the count's low five bits.
    count &= 31;
    if (op & 1) setRm16(m, alu::shift<std::uint16_t>(m.reg, regs_.flags, getRm16(m), count));
    else setRm8(m, alu::shift<std::uint8_t>(m.reg, regs_.flags, getRm8(m), count));
}

// F6h/F7h: TEST, NOT, NEG, MUL, IMUL, DIV, IDIV.
void Processor::groupUnary(std::uint8_t op) {
    const ModRm m = decode();
    std::uint16_t& f = regs_.flags;
    const bool word = op & 1;
    const std::uint32_t v = word ? getRm16(m) : getRm8(m);
    switch (m.reg) {
        case 0: case 1:
            if (word) alu::logic<std::uint16_t>(f, v & fetch16());
            else alu::logic<std::uint8_t>(f, v & fetch8());
            return;
        case 2:
            if (word) setRm16(m, static_cast<std::uint16_t>(~v));
            else setRm8(m, static_cast<std::uint8_t>(~v));
            return;
        case 3:
            if (word) setRm16(m, alu::sub<std::uint16_t>(f, 0, v, 0));
            else setRm8(m, alu::sub<std::uint8_t>(f, 0, v, 0));
            return;
        case 4: case 5: return multiply(word, m.reg == 5, v);
        default: return divide(word, m.reg == 7, v);
    }
}

// MUL and IMUL into AX or DX:AX; CF and OF say whether the high half matters.
void Processor::multiply(bool word, bool isSigned, std::uint32_t v) {
    bool over;
    if (word) {
        const std::uint32_t p = !isSigned ? r16(AX) * v
            : static_cast<std::uint32_t>(static_cast<std::int16_t>(r16(AX)) * static_cast<std::int16_t>(v));
        r16(AX) = static_cast<std::uint16_t>(p);
        r16(DX) = static_cast<std::uint16_t>(p >> 16);
        over = !isSigned ? (p >> 16) != 0 : static_cast<std::int32_t>(p) != static_cast<std::int16_t>(p);
    } else {
        const std::uint16_t p = !isSigned ? static_cast<std::uint16_t>(r8(AX) * v)
            : static_cast<std::uint16_t>(static_cast<std::int8_t>(r8(AX)) * static_cast<std::int8_t>(v));
        r16(AX) = p;
        over = !isSigned ? (p >> 8) != 0 : static_cast<std::int16_t>(p) != static_cast<std::int8_t>(p);
    }
    alu::put(regs_.flags, flag::CF | flag::OF, over ? flag::CF | flag::OF : 0);
}

void Processor::groupIncDec(std::uint8_t) {
    const ModRm m = decode();
    if (m.reg > 1) return fault(6);
    const std::uint8_t v = getRm8(m);
    setRm8(m, m.reg == 0 ? alu::inc<std::uint8_t>(regs_.flags, v) : alu::dec<std::uint8_t>(regs_.flags, v));
}

// FFh: INC, DEC, near and far CALL and JMP through r/m, PUSH r/m.
void Processor::groupIndirect() {
    const ModRm m = decode();
    switch (m.reg) {
        case 0: setRm16(m, alu::inc<std::uint16_t>(regs_.flags, getRm16(m))); break;
        case 1: setRm16(m, alu::dec<std::uint16_t>(regs_.flags, getRm16(m))); break;
        case 2: { const std::uint16_t t = getRm16(m); push(regs_.ip); regs_.ip = t; break; }
        case 4: regs_.ip = getRm16(m); break;
        case 3: case 5: {
            if (m.mod == 3) return fault(6);
            const std::uint16_t ip = rd16(m.seg, m.offset);
            const std::uint16_t cs = rd16(m.seg, static_cast<std::uint16_t>(m.offset + 2));
            if (m.reg == 3) {
                push(regs_.seg[CS]);
                push(regs_.ip);
            }
            farJump(cs, ip);
            break;
        }
        default: push(getRm16(m)); break;  // 6, and 7 as its alias
    }
}

void Processor::groupMultiplyImmediate(std::uint8_t op) {
    const ModRm m = decode();
    const auto a = static_cast<std::int16_t>(getRm16(m));
    const auto b = static_cast<std::int16_t>(op == 0x69 ? fetch16() : s8(fetch8()));
    const std::int32_t p = a * b;
    r16(m.reg) = static_cast<std::uint16_t>(p);
    const bool over = p != static_cast<std::int16_t>(p);
    alu::put(regs_.flags, flag::CF | flag::OF, over ? flag::CF | flag::OF : 0);
}

// DAA, DAS, AAA, AAS, AAM, AAD.
void Processor::decimalAdjust(std::uint8_t op) {
    std::uint16_t& f = regs_.flags;
    const std::uint8_t al = r8(AX);
    const bool cf = f & flag::CF, af = f & flag::AF;
    const bool lowAdjust = (al & 0x0F) > 9 || af;
    switch (op) {
        case 0x27: case 0x2F: {
            const bool highAdjust = al > 0x99 || cf;
            const int sign = op == 0x27 ? 1 : -1;
            int r = al;
            if (lowAdjust) r += sign * 6;
            // A carry or borrow out of the low adjustment is kept.
            const bool carry = highAdjust || (r & 0x100) != 0 || r < 0;
            if (highAdjust) r += sign * 0x60;
            const auto result = static_cast<std::uint8_t>(r);
            r8(AX) = result;
            alu::put(f, flag::Arith & ~flag::OF,
                     static_cast<std::uint16_t>(alu::signZeroParity<std::uint8_t>(result) |
                                                alu::bit(lowAdjust, flag::AF) | alu::bit(carry, flag::CF)));
            return;
        }
        case 0x37: case 0x3F:
            if (lowAdjust) r16(AX) = static_cast<std::uint16_t>(op == 0x37 ? r16(AX) + 0x106 : r16(AX) - 0x106);
            r8(AX) &= 0x0F;
            alu::put(f, flag::AF | flag::CF, lowAdjust ? flag::AF | flag::CF : 0);
            return;
        case 0xD4: {
            const std::uint8_t base = fetch8();
            if (base == 0) return fault(0);
            r8(4) = static_cast<std::uint8_t>(al / base);
            r8(AX) = static_cast<std::uint8_t>(al % base);
            alu::put(f, flag::SF | flag::ZF | flag::PF, alu::signZeroParity<std::uint8_t>(r8(AX)));
            return;
        }
        default: {
            const std::uint8_t base = fetch8();
            r16(AX) = static_cast<std::uint8_t>(al + r8(4) * base);
            alu::put(f, flag::SF | flag::ZF | flag::PF, alu::signZeroParity<std::uint8_t>(r8(AX)));
            return;
        }
    }
}

void Processor::enter() {
    const std::uint16_t size = fetch16();
    const unsigned level = fetch8() & 31u;
    push(r16(BP));
    const std::uint16_t frame = r16(SP);
    if (level > 0) {
        for (unsigned i = 1; i < level; ++i) {
            r16(BP) = static_cast<std::uint16_t>(r16(BP) - 2);
            push(rd16(SS, r16(BP)));
        }
        push(frame);
    }
    r16(BP) = frame;
    r16(SP) = static_cast<std::uint16_t>(r16(SP) - size);
}

// BOUND: interrupt 5, as a fault, when the register is outside the two
// signed words in memory.
void Processor::bound() {
    const ModRm m = decode();
    if (m.mod == 3) return fault(6);
    const auto v = static_cast<std::int16_t>(r16(m.reg));
    const auto lo = static_cast<std::int16_t>(rd16(m.seg, m.offset));
    const auto hi = static_cast<std::int16_t>(rd16(m.seg, static_cast<std::uint16_t>(m.offset + 2)));
    if (v < lo || v > hi) fault(5);
}

void Processor::loadFarPointer(int s) {
    const ModRm m = decode();
    if (m.mod == 3) return fault(6);
    r16(m.reg) = rd16(m.seg, m.offset);
    loadSegment(s, rd16(m.seg, static_cast<std::uint16_t>(m.offset + 2)));
}

// D8h-DFh without a coprocessor: the operand is decoded and nothing else
// happens, unless the MSW asks for emulation or a task switch is pending.
void Processor::escape() {
    const ModRm m = decode();
    if (msw_ & (msw::EM | msw::TS)) return fault(7);
    // The operand's address is still checked against the segment's end.
    if (m.mod != 3 && m.offset == 0xFFFF) fault(13);
}

// 0Fh: the 286's system instructions that real mode allows, and the trap
// that calls an interrupt service (0F FF vector).
void Processor::extended() {
    const std::uint8_t op = fetch8();
    switch (op) {
        case 0x01: extendedSystem(); break;
        case 0x06: msw_ &= static_cast<std::uint16_t>(~msw::TS); break;
        case 0xFF: serviceTrap(); break;
        default: fault(6); break;  // 00h (LDT and task register), LAR, LSL: protected mode only
    }
}

// 0F 01: SGDT, SIDT, LGDT, LIDT, SMSW, LMSW.
void Processor::extendedSystem() {
    const ModRm m = decode();
    const auto hi = static_cast<std::uint16_t>(m.offset + 2);
    switch (m.reg) {
        case 0: case 1: {
            if (m.mod == 3) return fault(6);
            const std::uint32_t base = m.reg == 0 ? gdtBase_ : idtBase_;
            wr16(m.seg, m.offset, m.reg == 0 ? gdtLimit_ : idtLimit_);
            // The 286 stores 24 bits of base and FFh above them.
            wr16(m.seg, hi, static_cast<std::uint16_t>(base));
            wr16(m.seg, static_cast<std::uint16_t>(m.offset + 4), static_cast<std::uint16_t>(0xFF00 | (base >> 16)));
            break;
        }
        case 2: case 3: {
            if (m.mod == 3) return fault(6);
            const std::uint16_t limit = rd16(m.seg, m.offset);
            const std::uint32_t base = rd16(m.seg, hi) | (static_cast<std::uint32_t>(rd8(m.seg, static_cast<std::uint16_t>(m.offset + 4))) << 16);
            if (m.reg == 2) { gdtLimit_ = limit; gdtBase_ = base; }
            else { idtLimit_ = limit; idtBase_ = base; }
            break;
        }
        case 4: setRm16(m, msw_); break;
        case 6: {
            // PE, once set, stays set; the other bits above the low four read 1.
            const std::uint16_t v = getRm16(m);
            msw_ = static_cast<std::uint16_t>((msw_ & ~0x000E) | (v & 0x000F));
            if (msw_ & msw::PE) protectedModeAsked_ = attention_ = true;
            break;
        }
        default: fault(6); break;
    }
}

}  // namespace machine::cpu
