// One instruction: prefixes, then a switch on the opcode. The common
// instructions are done here; groups and rarer forms in execute_groups.cpp
// and execute_strings.cpp.
#include "machine/cpu/alu.h"
#include "machine/cpu/instruction_length.h"
#include "machine/cpu/processor.h"

namespace machine::cpu {

namespace {
std::uint16_t s8(std::uint8_t b) { return static_cast<std::uint16_t>(static_cast<std::int8_t>(b)); }

// The condition of Jcc (70h-7Fh) by its low nibble.
bool condition(int cc, std::uint16_t f) {
    const bool cf = f & flag::CF, zf = f & flag::ZF, sf = f & flag::SF, of = f & flag::OF, pf = f & flag::PF;
    bool r;
    switch (cc >> 1) {
        case 0: r = of; break;
        case 1: r = cf; break;
        case 2: r = zf; break;
        case 3: r = cf || zf; break;
        case 4: r = sf; break;
        case 5: r = pf; break;
        case 6: r = sf != of; break;
        default: r = zf || (sf != of); break;
    }
    return (cc & 1) ? !r : r;
}
}  // namespace

Processor::ModRm Processor::decode() {
    const std::uint8_t b = fetch8();
    ModRm m{static_cast<std::uint8_t>(b >> 6), static_cast<std::uint8_t>((b >> 3) & 7),
            static_cast<std::uint8_t>(b & 7), DS, 0};
    if (m.mod == 3) return m;
    const std::uint16_t* g = regs_.gpr;
    std::uint16_t off;
    int def = DS;
    switch (m.rm) {
        case 0: off = static_cast<std::uint16_t>(g[BX] + g[SI]); break;
        case 1: off = static_cast<std::uint16_t>(g[BX] + g[DI]); break;
        case 2: off = static_cast<std::uint16_t>(g[BP] + g[SI]); def = SS; break;
        case 3: off = static_cast<std::uint16_t>(g[BP] + g[DI]); def = SS; break;
        case 4: off = g[SI]; break;
        case 5: off = g[DI]; break;
        case 6:
            if (m.mod == 0) {
                off = fetch16();
            } else {
                off = g[BP];
                def = SS;
            }
            break;
        default: off = g[BX]; break;
    }
    if (m.mod == 1) off = static_cast<std::uint16_t>(off + s8(fetch8()));
    else if (m.mod == 2) off = static_cast<std::uint16_t>(off + fetch16());
    m.offset = off;
    m.seg = static_cast<std::uint8_t>(seg(def));
    return m;
}

void Processor::step() {
    saved_ = regs_;
    startIp_ = regs_.ip;
    override_ = -1;
    rep_ = Rep::None;
    for (int prefixes = 0;; ++prefixes) {
        if (prefixes >= 5 && tooLong(prefixes)) return fault(13);
        const std::uint8_t op = fetch8();
        switch (op) {
            case 0x26: override_ = ES; continue;
            case 0x2E: override_ = CS; continue;
            case 0x36: override_ = SS; continue;
            case 0x3E: override_ = DS; continue;
            case 0xF0: case 0xF1: continue;  // LOCK: nothing to lock on this bus
            case 0xF2: rep_ = Rep::WhileNotEqual; continue;
            case 0xF3: rep_ = Rep::WhileEqual; continue;
            default: break;
        }
        if (op < 0x40) {
            if ((op & 7) < 6) executeAlu(op);
            else executeMisc(op);
        } else if (op < 0x70) {
            executeStackAndFlags(op);
        } else if (op < 0x80) {
            executeJump(op);
        } else if (op < 0xC0) {
            executeMoves(op);
        } else {
            executeControl(op);
        }
        return;
    }
}

// Only many prefixes can make an instruction longer than the 286 takes.
bool Processor::tooLong(int prefixes) {
    std::uint8_t bytes[8];
    for (int i = 0; i < 8; ++i) bytes[i] = rd8(CS, static_cast<std::uint16_t>(regs_.ip + i));
    return prefixes + instructionLength(bytes) > kLongestInstruction;
}

// 00h-3Fh with low three bits 0-5: the eight ALU operations on r/m and reg
// both ways, and on AL/AX with an immediate.
void Processor::executeAlu(std::uint8_t op) {
    const int which = op >> 3;
    std::uint16_t& f = regs_.flags;
    switch (op & 7) {
        case 0: { const ModRm m = decode(); const auto r = alu::op<std::uint8_t>(which, f, getRm8(m), r8(m.reg)); if (which != 7) setRm8(m, r); break; }
        case 1: { const ModRm m = decode(); const auto r = alu::op<std::uint16_t>(which, f, getRm16(m), r16(m.reg)); if (which != 7) setRm16(m, r); break; }
        case 2: { const ModRm m = decode(); r8(m.reg) = alu::op<std::uint8_t>(which, f, r8(m.reg), getRm8(m)); break; }
        case 3: { const ModRm m = decode(); r16(m.reg) = alu::op<std::uint16_t>(which, f, r16(m.reg), getRm16(m)); break; }
        case 4: r8(AX) = alu::op<std::uint8_t>(which, f, r8(AX), fetch8()); break;
        default: r16(AX) = alu::op<std::uint16_t>(which, f, r16(AX), fetch16()); break;
    }
}

// 00h-3Fh with low three bits 6 and 7: PUSH/POP of segment registers and
// the decimal adjusts (the prefixes never arrive here).
void Processor::executeMisc(std::uint8_t op) {
    switch (op) {
        case 0x06: case 0x0E: case 0x16: case 0x1E: push(regs_.seg[op >> 3]); break;
        case 0x07: case 0x17: case 0x1F:
            loadSegment(op >> 3, pop());
            if (op == 0x17) shadow_ = attention_ = true;
            break;
        case 0x0F: extended(); break;
        default: decimalAdjust(op); break;
    }
}

// 40h-6Fh: INC/DEC/PUSH/POP of registers, PUSHA/POPA, BOUND, PUSH imm,
// IMUL imm, INS/OUTS.
void Processor::executeStackAndFlags(std::uint8_t op) {
    std::uint16_t& f = regs_.flags;
    switch (op >> 3) {
        case 0x8: r16(op & 7) = alu::inc<std::uint16_t>(f, r16(op & 7)); return;
        case 0x9: r16(op & 7) = alu::dec<std::uint16_t>(f, r16(op & 7)); return;
        case 0xA: push(r16(op & 7)); return;  // PUSH SP pushes the value before the push
        case 0xB: r16(op & 7) = pop(); return;
        default: break;
    }
    switch (op) {
        case 0x60: {
            const std::uint16_t sp = r16(SP);
            for (int i = 0; i < 8; ++i) push(i == SP ? sp : r16(i));
            break;
        }
        case 0x61:
            for (int i = 7; i >= 0; --i) {
                const std::uint16_t v = pop();
                if (i != SP) r16(i) = v;
            }
            break;
        case 0x62: bound(); break;
        case 0x68: push(fetch16()); break;
        case 0x6A: push(s8(fetch8())); break;
        case 0x69: case 0x6B: groupMultiplyImmediate(op); break;
        case 0x6C: case 0x6D: case 0x6E: case 0x6F: stringOp(op); break;
        default: fault(6); break;  // 63h (ARPL) and 64h-67h: not in real mode
    }
}

void Processor::executeJump(std::uint8_t op) {
    const std::uint16_t d = s8(fetch8());
    if (condition(op & 0xF, regs_.flags)) regs_.ip = static_cast<std::uint16_t>(regs_.ip + d);
}

// 80h-BFh: immediate groups, TEST, XCHG, MOV, LEA, POP r/m, CBW/CWD, far
// call, PUSHF/POPF, SAHF/LAHF, the string instructions and MOV immediate.
void Processor::executeMoves(std::uint8_t op) {
    std::uint16_t& f = regs_.flags;
    if (op >= 0xB0) {
        if (op < 0xB8) r8(op & 7) = fetch8();
        else r16(op & 7) = fetch16();
        return;
    }
    if (op >= 0x91 && op <= 0x97) {
        std::swap(r16(AX), r16(op & 7));
        return;
    }
    switch (op) {
        case 0x80: case 0x81: case 0x82: case 0x83: groupImmediate(op); break;
        case 0x84: { const ModRm m = decode(); alu::logic<std::uint8_t>(f, getRm8(m) & r8(m.reg)); break; }
        case 0x85: { const ModRm m = decode(); alu::logic<std::uint16_t>(f, getRm16(m) & r16(m.reg)); break; }
        case 0x86: { const ModRm m = decode(); const std::uint8_t v = getRm8(m); setRm8(m, r8(m.reg)); r8(m.reg) = v; break; }
        case 0x87: { const ModRm m = decode(); const std::uint16_t v = getRm16(m); setRm16(m, r16(m.reg)); r16(m.reg) = v; break; }
        case 0x88: { const ModRm m = decode(); setRm8(m, r8(m.reg)); break; }
        case 0x89: { const ModRm m = decode(); setRm16(m, r16(m.reg)); break; }
        case 0x8A: { const ModRm m = decode(); r8(m.reg) = getRm8(m); break; }
        case 0x8B: { const ModRm m = decode(); r16(m.reg) = getRm16(m); break; }
        case 0x8C: {
            const ModRm m = decode();
            if (m.reg > 3) return fault(6);
            setRm16(m, regs_.seg[m.reg]);
            break;
        }
        case 0x8D: {
            const ModRm m = decode();
            if (m.mod == 3) return fault(6);
            r16(m.reg) = m.offset;
            break;
        }
        case 0x8E: {
            const ModRm m = decode();
            if (m.reg > 3 || m.reg == CS) return fault(6);
            loadSegment(m.reg, getRm16(m));
            if (m.reg == SS) shadow_ = attention_ = true;
            break;
        }
        case 0x8F: {
            const ModRm m = decode();
            if (m.reg != 0) return fault(6);
            const std::uint16_t v = pop();
            setRm16(m, v);
            break;
        }
        case 0x90: break;
        case 0x98: r16(AX) = s8(r8(AX)); break;
        case 0x99: r16(DX) = (r16(AX) & 0x8000) ? 0xFFFF : 0; break;
        case 0x9A: {
            const std::uint16_t ip = fetch16(), cs = fetch16();
            push(regs_.seg[CS]);
            push(regs_.ip);
            farJump(cs, ip);
            break;
        }
        case 0x9B: if ((msw_ & (msw::MP | msw::TS)) == (msw::MP | msw::TS)) fault(7); break;
        case 0x9C: push(flag::canonical(f)); break;
        case 0x9D: setFlags(pop()); break;
        case 0x9E: alu::put(f, 0xD5, r8(4) & 0xD5); break;
        case 0x9F: r8(4) = static_cast<std::uint8_t>(f); break;
        case 0xA0: r8(AX) = rd8(seg(DS), fetch16()); break;
        case 0xA1: r16(AX) = rd16(seg(DS), fetch16()); break;
        case 0xA2: wr8(seg(DS), fetch16(), r8(AX)); break;
        case 0xA3: wr16(seg(DS), fetch16(), r16(AX)); break;
        case 0xA8: alu::logic<std::uint8_t>(f, r8(AX) & fetch8()); break;
        case 0xA9: alu::logic<std::uint16_t>(f, r16(AX) & fetch16()); break;
        default: stringOp(op); break;  // A4h-A7h, AAh-AFh
    }
}

// C0h-FFh: shifts, returns, LES/LDS, MOV imm to r/m, ENTER/LEAVE, INT,
// IRET, AAM/AAD, SALC, XLAT, ESC, loops, IN/OUT, calls and jumps, HLT,
// flag instructions and the last groups.
void Processor::executeControl(std::uint8_t op) {
    switch (op) {
        case 0xC0: case 0xC1: case 0xD0: case 0xD1: case 0xD2: case 0xD3: groupShift(op); break;
        case 0xC2: { const std::uint16_t n = fetch16(); regs_.ip = pop(); r16(SP) = static_cast<std::uint16_t>(r16(SP) + n); break; }
        case 0xC3: regs_.ip = pop(); break;
        case 0xC4: loadFarPointer(ES); break;
        case 0xC5: loadFarPointer(DS); break;
        case 0xC6: { const ModRm m = decode(); if (m.reg != 0) return fault(6); setRm8(m, fetch8()); break; }
        case 0xC7: { const ModRm m = decode(); if (m.reg != 0) return fault(6); setRm16(m, fetch16()); break; }
        case 0xC8: enter(); break;
        case 0xC9: r16(SP) = r16(BP); r16(BP) = pop(); break;
        case 0xCA: case 0xCB: {
            const std::uint16_t n = op == 0xCA ? fetch16() : 0;
            const std::uint16_t ip = pop(), cs = pop();
            farJump(cs, ip);
            r16(SP) = static_cast<std::uint16_t>(r16(SP) + n);
            break;
        }
        case 0xCC: interrupt(3); break;
        case 0xCD: interrupt(fetch8()); break;
        case 0xCE: if (regs_.flags & flag::OF) interrupt(4); break;
        case 0xCF: {
            const std::uint16_t ip = pop(), cs = pop();
            farJump(cs, ip);
            setFlags(pop());
            break;
        }
        case 0xD4: case 0xD5: decimalAdjust(op); break;
        case 0xD6: r8(AX) = (regs_.flags & flag::CF) ? 0xFF : 0; break;
        case 0xD7: r8(AX) = rd8(seg(DS), static_cast<std::uint16_t>(r16(BX) + r8(AX))); break;
        case 0xD8: case 0xD9: case 0xDA: case 0xDB: case 0xDC: case 0xDD: case 0xDE: case 0xDF: escape(); break;
        default: executeFlow(op); break;
    }
}

// E0h-FFh: loops, IN/OUT, calls and jumps, HLT, the flag instructions and
// the last groups.
void Processor::executeFlow(std::uint8_t op) {
    switch (op) {
        case 0xE0: case 0xE1: case 0xE2: {
            const std::uint16_t d = s8(fetch8());
            const std::uint16_t cx = --r16(CX);
            const bool zf = regs_.flags & flag::ZF;
            const bool go = cx != 0 && (op == 0xE2 || (op == 0xE1) == zf);
            if (go) regs_.ip = static_cast<std::uint16_t>(regs_.ip + d);
            break;
        }
        case 0xE3: { const std::uint16_t d = s8(fetch8()); if (r16(CX) == 0) regs_.ip = static_cast<std::uint16_t>(regs_.ip + d); break; }
        case 0xE4: r8(AX) = portIn8(fetch8()); break;
        case 0xE5: r16(AX) = portIn16(fetch8()); break;
        case 0xE6: portOut8(fetch8(), r8(AX)); break;
        case 0xE7: portOut16(fetch8(), r16(AX)); break;
        case 0xE8: { const std::uint16_t d = fetch16(); push(regs_.ip); regs_.ip = static_cast<std::uint16_t>(regs_.ip + d); break; }
        case 0xE9: { const std::uint16_t d = fetch16(); regs_.ip = static_cast<std::uint16_t>(regs_.ip + d); break; }
        case 0xEA: { const std::uint16_t ip = fetch16(), cs = fetch16(); farJump(cs, ip); break; }
        case 0xEB: { const std::uint16_t d = s8(fetch8()); regs_.ip = static_cast<std::uint16_t>(regs_.ip + d); break; }
        case 0xEC: r8(AX) = portIn8(r16(DX)); break;
        case 0xED: r16(AX) = portIn16(r16(DX)); break;
        case 0xEE: portOut8(r16(DX), r8(AX)); break;
        case 0xEF: portOut16(r16(DX), r16(AX)); break;
        case 0xF4: halted_ = attention_ = true; break;
        case 0xF5: regs_.flags ^= flag::CF; break;
        case 0xF6: case 0xF7: groupUnary(op); break;
        case 0xF8: regs_.flags &= static_cast<std::uint16_t>(~flag::CF); break;
        case 0xF9: regs_.flags |= flag::CF; break;
        case 0xFA: setIf(false); break;
        case 0xFB:
            if (!(regs_.flags & flag::IF)) shadow_ = true;
            setIf(true);
            break;
        case 0xFC: regs_.flags &= static_cast<std::uint16_t>(~flag::DF); break;
        case 0xFD: regs_.flags |= flag::DF; break;
        case 0xFE: groupIncDec(op); break;
        default: groupIndirect(); break;
    }
}

}  // namespace machine::cpu
