// One instruction: prefixes, then a switch on the opcode. The common
// instructions are done here; groups and rarer forms in execute_groups.cpp
// and execute_strings.cpp.
#include "machine/cpu/alu.h"
#include "machine/cpu/instruction_length.h"
#include "machine/cpu/processor.h"

namespace machine::cpu {

namespace {
// Sign-extends a byte to a word: FEh becomes FFFEh, so adding it to a 16-bit offset subtracts 2.
std::uint16_t s8(std::uint8_t b) { return static_cast<std::uint16_t>(static_cast<std::int8_t>(b)); }

// The condition of Jcc (70h-7Fh) by its low nibble.
bool condition(int cc, std::uint16_t f) {
    const bool cf = f & flag::CF, zf = f & flag::ZF, sf = f & flag::SF, of = f & flag::OF, pf = f & flag::PF;
    bool r;
    // The conditions come in pairs: the upper three bits choose the test and the low bit inverts
    // it. For 75h (JNZ) cc is 5, so case 2 gives ZF and the odd number turns it round. SF != OF is
    // "less" for signed numbers.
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

// Splits the ModRM byte `b` into its fields and works out the offset and segment of a memory
// operand, fetching the displacement on the way. The bytes 46h FEh give mod 1, reg 0, rm 6: BP - 2
// in the stack segment.
Processor::ModRm Processor::decodeAddress(std::uint8_t b) {
    ModRm m{static_cast<std::uint8_t>(b >> 6), static_cast<std::uint8_t>((b >> 3) & 7),
            static_cast<std::uint8_t>(b & 7), DS, 0};
    snapshot();
    const std::uint16_t* g = regs_.gpr;
    std::uint16_t off;
    int def = DS;
    // Forms that use BP address the stack segment by default, the others the data segment. The
    // sums are cut to 16 bits, so an address wraps inside its segment.
    switch (m.rm) {
        case 0: off = static_cast<std::uint16_t>(g[BX] + g[SI]); break;
        case 1: off = static_cast<std::uint16_t>(g[BX] + g[DI]); break;
        case 2: off = static_cast<std::uint16_t>(g[BP] + g[SI]); def = SS; break;
        case 3: off = static_cast<std::uint16_t>(g[BP] + g[DI]); def = SS; break;
        case 4: off = g[SI]; break;
        case 5: off = g[DI]; break;
        case 6:
            // Mod 0 with rm 6 is a plain 16-bit address without a register. A bare [BP] is
            // therefore coded with mod 1 and a displacement of 0.
            if (m.mod == 0) {
                off = fetch16();
            } else {
                off = g[BP];
                def = SS;
            }
            break;
        default: off = g[BX]; break;
    }
    // The displacement follows the ModRM byte and comes before any immediate, so it has to be
    // fetched here for the caller's next fetch to find the right byte. One byte is sign-extended;
    // mod 0 has none to add.
    if (m.mod == 1) off = static_cast<std::uint16_t>(off + s8(fetch8()));
    else if (m.mod == 2) off = static_cast<std::uint16_t>(off + fetch16());
    m.offset = off;
    m.seg = static_cast<std::uint8_t>(seg(def));
    return m;
}

// Here rather than beside the rest of the loop's work, so that step() is
// inlined into it.
Stop Processor::run(std::uint64_t maxInstructions) {
    stopAt_ = count_ + maxInstructions;
    // Makes handleAttention() run before the first instruction of each call, so that anything that
    // changed between two calls is looked at.
    attention_ = true;
    while (count_ < stopAt_) {
        // Events are handled between instructions, at the cost of one flag test while nothing is
        // pending. A false result ends the run before its budget is used up.
        if (attention_ && !handleAttention()) break;
        // Counted before it runs, so the instruction being executed is already part of count_.
        ++count_;
        step();
    }
    // The reasons are tested in order of precedence: a request for protected mode hides a wait,
    // and a wait hides the end of a slice.
    if (protectedModeAsked_) return Stop::ProtectedMode;
    if (waiting_ || sliceEnded_) {
        const Stop stop = waiting_ ? Stop::Waiting : Stop::SliceEnded;
        // Both are cleared as they are reported, so the next call does not stop for the same
        // reason again. halted_ is left as it is.
        waiting_ = sliceEnded_ = false;
        return stop;
    }
    return halted_ ? Stop::Halted : Stop::Budget;
}

// The opcode switch stays one switch: split, the hot opcodes would lose their inlined dispatch.
void Processor::step() {
    // State that belongs to one instruction is reset here. startIp_ is taken before the first
    // fetch, so it points at the first prefix and not at the opcode.
    snapped_ = false;
    startIp_ = regs_.ip;
    override_ = -1;
    rep_ = Rep::None;
    // A prefix reaches `continue` and goes round for the next byte; every other opcode leaves the
    // function within the same pass.
    for (int prefixes = 0;; ++prefixes) {
        // Without prefixes the longest form has six bytes: opcode, ModRM, two of displacement and
        // two of immediate. Four prefixes more make ten, which the 286 still takes, so the length
        // is looked up from the fifth on.
        if (prefixes >= 5 && tooLong(prefixes)) return fault(13);
        const std::uint8_t op = fetch8();
        // The common instructions here, inlined; the rest by opcode range.
        switch (op) {
            // A later segment prefix replaces an earlier one, and the same holds for the two
            // repeat prefixes.
            case 0x26: override_ = ES; continue;
            case 0x2E: override_ = CS; continue;
            case 0x36: override_ = SS; continue;
            case 0x3E: override_ = DS; continue;
            case 0xF0: case 0xF1: continue;  // LOCK: nothing to lock on this bus
            case 0xF2: rep_ = Rep::WhileNotEqual; continue;
            case 0xF3: rep_ = Rep::WhileEqual; continue;
            // The template arguments are the operation and the operand form, and the opcode is 8 *
            // operation + form: 2Bh is 5 * 8 + 3, SUB of a word register and r/m.
            case 0x00: aluForm<0, 0>(); return;
            case 0x01: aluForm<0, 1>(); return;
            case 0x02: aluForm<0, 2>(); return;
            case 0x03: aluForm<0, 3>(); return;
            case 0x04: aluForm<0, 4>(); return;
            case 0x05: aluForm<0, 5>(); return;
            case 0x08: aluForm<1, 0>(); return;
            case 0x09: aluForm<1, 1>(); return;
            case 0x0A: aluForm<1, 2>(); return;
            case 0x0B: aluForm<1, 3>(); return;
            case 0x0C: aluForm<1, 4>(); return;
            case 0x0D: aluForm<1, 5>(); return;
            case 0x10: aluForm<2, 0>(); return;
            case 0x11: aluForm<2, 1>(); return;
            case 0x12: aluForm<2, 2>(); return;
            case 0x13: aluForm<2, 3>(); return;
            case 0x14: aluForm<2, 4>(); return;
            case 0x15: aluForm<2, 5>(); return;
            case 0x18: aluForm<3, 0>(); return;
            case 0x19: aluForm<3, 1>(); return;
            case 0x1A: aluForm<3, 2>(); return;
            case 0x1B: aluForm<3, 3>(); return;
            case 0x1C: aluForm<3, 4>(); return;
            case 0x1D: aluForm<3, 5>(); return;
            case 0x20: aluForm<4, 0>(); return;
            case 0x21: aluForm<4, 1>(); return;
            case 0x22: aluForm<4, 2>(); return;
            case 0x23: aluForm<4, 3>(); return;
            case 0x24: aluForm<4, 4>(); return;
            case 0x25: aluForm<4, 5>(); return;
            case 0x28: aluForm<5, 0>(); return;
            case 0x29: aluForm<5, 1>(); return;
            case 0x2A: aluForm<5, 2>(); return;
            case 0x2B: aluForm<5, 3>(); return;
            case 0x2C: aluForm<5, 4>(); return;
            case 0x2D: aluForm<5, 5>(); return;
            case 0x30: aluForm<6, 0>(); return;
            case 0x31: aluForm<6, 1>(); return;
            case 0x32: aluForm<6, 2>(); return;
            case 0x33: aluForm<6, 3>(); return;
            case 0x34: aluForm<6, 4>(); return;
            case 0x35: aluForm<6, 5>(); return;
            case 0x38: aluForm<7, 0>(); return;
            case 0x39: aluForm<7, 1>(); return;
            case 0x3A: aluForm<7, 2>(); return;
            case 0x3B: aluForm<7, 3>(); return;
            case 0x3C: aluForm<7, 4>(); return;
            case 0x3D: aluForm<7, 5>(); return;
            // Registers are numbered as the opcodes code them: AX, CX, DX, BX, SP, BP, SI, DI.
            case 0x40: r16(0) = alu::inc<std::uint16_t>(regs_.flags, r16(0)); return;
            case 0x41: r16(1) = alu::inc<std::uint16_t>(regs_.flags, r16(1)); return;
            case 0x42: r16(2) = alu::inc<std::uint16_t>(regs_.flags, r16(2)); return;
            case 0x43: r16(3) = alu::inc<std::uint16_t>(regs_.flags, r16(3)); return;
            case 0x44: r16(4) = alu::inc<std::uint16_t>(regs_.flags, r16(4)); return;
            case 0x45: r16(5) = alu::inc<std::uint16_t>(regs_.flags, r16(5)); return;
            case 0x46: r16(6) = alu::inc<std::uint16_t>(regs_.flags, r16(6)); return;
            case 0x47: r16(7) = alu::inc<std::uint16_t>(regs_.flags, r16(7)); return;
            case 0x48: r16(0) = alu::dec<std::uint16_t>(regs_.flags, r16(0)); return;
            case 0x49: r16(1) = alu::dec<std::uint16_t>(regs_.flags, r16(1)); return;
            case 0x4A: r16(2) = alu::dec<std::uint16_t>(regs_.flags, r16(2)); return;
            case 0x4B: r16(3) = alu::dec<std::uint16_t>(regs_.flags, r16(3)); return;
            case 0x4C: r16(4) = alu::dec<std::uint16_t>(regs_.flags, r16(4)); return;
            case 0x4D: r16(5) = alu::dec<std::uint16_t>(regs_.flags, r16(5)); return;
            case 0x4E: r16(6) = alu::dec<std::uint16_t>(regs_.flags, r16(6)); return;
            case 0x4F: r16(7) = alu::dec<std::uint16_t>(regs_.flags, r16(7)); return;
            case 0x50: push(r16(0)); return;
            case 0x51: push(r16(1)); return;
            case 0x52: push(r16(2)); return;
            case 0x53: push(r16(3)); return;
            case 0x54: push(r16(4)); return;
            case 0x55: push(r16(5)); return;
            case 0x56: push(r16(6)); return;
            case 0x57: push(r16(7)); return;
            case 0x58: r16(0) = pop(); return;
            case 0x59: r16(1) = pop(); return;
            case 0x5A: r16(2) = pop(); return;
            case 0x5B: r16(3) = pop(); return;
            // The assignment comes after pop() has moved SP, so SP ends as the word popped.
            case 0x5C: r16(4) = pop(); return;
            case 0x5D: r16(5) = pop(); return;
            case 0x5E: r16(6) = pop(); return;
            case 0x5F: r16(7) = pop(); return;
            case 0x70: jumpIf(condition(0x0, regs_.flags)); return;
            case 0x71: jumpIf(condition(0x1, regs_.flags)); return;
            case 0x72: jumpIf(condition(0x2, regs_.flags)); return;
            case 0x73: jumpIf(condition(0x3, regs_.flags)); return;
            case 0x74: jumpIf(condition(0x4, regs_.flags)); return;
            case 0x75: jumpIf(condition(0x5, regs_.flags)); return;
            case 0x76: jumpIf(condition(0x6, regs_.flags)); return;
            case 0x77: jumpIf(condition(0x7, regs_.flags)); return;
            case 0x78: jumpIf(condition(0x8, regs_.flags)); return;
            case 0x79: jumpIf(condition(0x9, regs_.flags)); return;
            case 0x7A: jumpIf(condition(0xA, regs_.flags)); return;
            case 0x7B: jumpIf(condition(0xB, regs_.flags)); return;
            case 0x7C: jumpIf(condition(0xC, regs_.flags)); return;
            case 0x7D: jumpIf(condition(0xD, regs_.flags)); return;
            case 0x7E: jumpIf(condition(0xE, regs_.flags)); return;
            case 0x7F: jumpIf(condition(0xF, regs_.flags)); return;
            // Byte registers 0-3 are AL, CL, DL, BL and 4-7 are AH, CH, DH, BH.
            case 0xB0: r8(0) = fetch8(); return;
            case 0xB1: r8(1) = fetch8(); return;
            case 0xB2: r8(2) = fetch8(); return;
            case 0xB3: r8(3) = fetch8(); return;
            case 0xB4: r8(4) = fetch8(); return;
            case 0xB5: r8(5) = fetch8(); return;
            case 0xB6: r8(6) = fetch8(); return;
            case 0xB7: r8(7) = fetch8(); return;
            case 0xB8: r16(0) = fetch16(); return;
            case 0xB9: r16(1) = fetch16(); return;
            case 0xBA: r16(2) = fetch16(); return;
            case 0xBB: r16(3) = fetch16(); return;
            case 0xBC: r16(4) = fetch16(); return;
            case 0xBD: r16(5) = fetch16(); return;
            case 0xBE: r16(6) = fetch16(); return;
            case 0xBF: r16(7) = fetch16(); return;
            case 0x88: { const ModRm m = decode(); setRm8(m, r8(m.reg)); return; }
            case 0x89: { const ModRm m = decode(); setRm16(m, r16(m.reg)); return; }
            case 0x8A: { const ModRm m = decode(); r8(m.reg) = getRm8(m); return; }
            case 0x8B: { const ModRm m = decode(); r16(m.reg) = getRm16(m); return; }
            case 0x90: return;
            // The whole address is fetched before the pushes, so the IP saved is that of the next
            // instruction. CS goes first, since the far return pops IP and then CS.
            case 0x9A: { const std::uint16_t ip = fetch16(), cs = fetch16(); push(regs_.seg[CS]); push(regs_.ip); farJump(cs, ip); return; }
            case 0xC3: regs_.ip = pop(); return;
            case 0xCB: { const std::uint16_t ip = pop(), cs = pop(); farJump(cs, ip); return; }
            // CX is decremented before the test, so a loop entered with CX 0 runs 65536 times. The
            // flags are not touched.
            case 0xE2: { const std::uint16_t d = s8(fetch8()); if (--r16(CX) != 0) regs_.ip = static_cast<std::uint16_t>(regs_.ip + d); return; }
            case 0xE4: r8(AX) = portIn8(fetch8()); return;
            case 0xE6: portOut8(fetch8(), r8(AX)); return;
            // The displacement is fetched first: the IP pushed, and the one the jump counts from,
            // must both lie after the instruction.
            case 0xE8: { const std::uint16_t d = fetch16(); push(regs_.ip); regs_.ip = static_cast<std::uint16_t>(regs_.ip + d); return; }
            case 0xE9: { const std::uint16_t d = fetch16(); regs_.ip = static_cast<std::uint16_t>(regs_.ip + d); return; }
            case 0xEB: jumpIf(true); return;
            case 0xEC: r8(AX) = portIn8(r16(DX)); return;
            case 0xEE: portOut8(r16(DX), r8(AX)); return;
            default: break;
        }
        // What the switch did not take is sent on by range. Opcodes handled above do not arrive
        // here, even where the functions below have a case for them.
        if (op < 0x40) executeMisc(op);
        else if (op < 0x80) executeStackAndFlags(op);
        else if (op < 0xC0) executeMoves(op);
        else executeControl(op);
        return;
    }
}

// Only many prefixes can make an instruction longer than the 286 takes.
bool Processor::tooLong(int prefixes) {
    // IP already stands behind the prefixes, so these are the opcode and what follows it. They are
    // read without moving IP, and the offset wraps at the end of the segment.
    std::uint8_t bytes[8];
    for (int i = 0; i < 8; ++i) bytes[i] = rd8(CS, static_cast<std::uint16_t>(regs_.ip + i));
    return prefixes + instructionLength(bytes) > kLongestInstruction;
}

// 00h-3Fh with low three bits 0-5: the eight ALU operations on r/m and reg
// both ways, and on AL/AX with an immediate.
template <int Which, int Form>
void Processor::aluForm() {
    // A reference, because the ALU functions write the new flags in place and ADC and SBB read the
    // old CF from the same word.
    std::uint16_t& f = regs_.flags;
    if constexpr (Form == 0) {
        const ModRm m = decode();
        const auto r = alu::op<std::uint8_t>(Which, f, getRm8(m), r8(m.reg));
        // Operation 7 is CMP, which leaves flags and no result. Skipping the store keeps it from
        // writing to memory, here and in the other forms.
        if (Which != 7) setRm8(m, r);
    } else if constexpr (Form == 1) {
        const ModRm m = decode();
        const auto r = alu::op<std::uint16_t>(Which, f, getRm16(m), r16(m.reg));
        if (Which != 7) setRm16(m, r);
    } else if constexpr (Form == 2) {
        // In forms 2 and 3 the register is the left operand and the destination. The order matters
        // for SUB, SBB and CMP: 2Ah computes reg - r/m, 28h computes r/m - reg.
        const ModRm m = decode();
        const auto r = alu::op<std::uint8_t>(Which, f, r8(m.reg), getRm8(m));
        if (Which != 7) r8(m.reg) = r;
    } else if constexpr (Form == 3) {
        const ModRm m = decode();
        const auto r = alu::op<std::uint16_t>(Which, f, r16(m.reg), getRm16(m));
        if (Which != 7) r16(m.reg) = r;
    } else if constexpr (Form == 4) {
        const auto r = alu::op<std::uint8_t>(Which, f, r8(AX), fetch8());
        if (Which != 7) r8(AX) = r;
    } else {
        const auto r = alu::op<std::uint16_t>(Which, f, r16(AX), fetch16());
        if (Which != 7) r16(AX) = r;
    }
}

void Processor::jumpIf(bool taken) {
    // The displacement is fetched even when the jump is not taken, or its byte would be run as the
    // next opcode. The bytes 74h FEh at 100h leave IP at 102h, and a taken jump adds FFFEh and
    // lands on 100h again.
    const std::uint16_t d = s8(fetch8());
    if (taken) regs_.ip = static_cast<std::uint16_t>(regs_.ip + d);
}

// 00h-3Fh with low three bits 6 and 7: PUSH/POP of segment registers and
// the decimal adjusts (the prefixes never arrive here).
void Processor::executeMisc(std::uint8_t op) {
    switch (op) {
        // The segment number sits in bits 3 and 4 of the opcode: 06h is ES (0), 0Eh CS (1), 16h SS
        // (2) and 1Eh DS (3).
        case 0x06: case 0x0E: case 0x16: case 0x1E: push(regs_.seg[op >> 3]); break;
        case 0x07: case 0x17: case 0x1F:
            loadSegment(op >> 3, pop());
            // Loading SS holds interrupts off for one instruction, so that a program can load SP
            // next without an interrupt using the new segment with the old pointer.
            if (op == 0x17) shadow_ = attention_ = true;
            break;
        // 0Fh sits where the pattern would have POP CS; on the 286 it opens the two-byte opcodes.
        case 0x0F: extended(); break;
        default: decimalAdjust(op); break;
    }
}

// 40h-6Fh: INC/DEC/PUSH/POP of registers, PUSHA/POPA, BOUND, PUSH imm,
// IMUL imm, INS/OUTS.
void Processor::executeStackAndFlags(std::uint8_t op) {
    std::uint16_t& f = regs_.flags;
    // Each value of op >> 3 is one block of eight opcodes, with the register in the low three
    // bits: 4Bh gives 9 and register 3, DEC BX.
    switch (op >> 3) {
        case 0x8: r16(op & 7) = alu::inc<std::uint16_t>(f, r16(op & 7)); return;
        case 0x9: r16(op & 7) = alu::dec<std::uint16_t>(f, r16(op & 7)); return;
        case 0xA: push(r16(op & 7)); return;  // PUSH SP pushes the value before the push
        case 0xB: r16(op & 7) = pop(); return;
        default: break;
    }
    switch (op) {
        case 0x60: {
            // Each push moves SP, so the value to store in SP's slot is taken before the first
            // one.
            const std::uint16_t sp = r16(SP);
            for (int i = 0; i < 8; ++i) push(i == SP ? sp : r16(i));
            break;
        }
        case 0x61:
            // The reverse order of PUSHA. The slot for SP is popped to step over it but dropped,
            // as writing it would move the stack in the middle of the sequence.
            for (int i = 7; i >= 0; --i) {
                const std::uint16_t v = pop();
                if (i != SP) r16(i) = v;
            }
            break;
        case 0x62: bound(); break;
        case 0x68: push(fetch16()); break;
        // The byte is widened with its sign: 6Ah FFh pushes FFFFh.
        case 0x6A: push(s8(fetch8())); break;
        case 0x69: case 0x6B: groupMultiplyImmediate(op); break;
        case 0x6C: case 0x6D: case 0x6E: case 0x6F: stringOp(op); break;
        default: fault(6); break;  // 63h (ARPL) and 64h-67h: not in real mode
    }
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
    // XCHG of AX with a register. 90h would exchange AX with itself and is the NOP below.
    if (op >= 0x91 && op <= 0x97) {
        std::swap(r16(AX), r16(op & 7));
        return;
    }
    switch (op) {
        case 0x80: case 0x81: case 0x82: case 0x83: groupImmediate(op); break;
        case 0x84: { const ModRm m = decode(); alu::logic<std::uint8_t>(f, getRm8(m) & r8(m.reg)); break; }
        case 0x85: { const ModRm m = decode(); alu::logic<std::uint16_t>(f, getRm16(m) & r16(m.reg)); break; }
        // The old operand is held in `v`, since the first store overwrites it. The address is
        // decoded once and serves both the read and the write.
        case 0x86: { const ModRm m = decode(); const std::uint8_t v = getRm8(m); setRm8(m, r8(m.reg)); r8(m.reg) = v; break; }
        case 0x87: { const ModRm m = decode(); const std::uint16_t v = getRm16(m); setRm16(m, r16(m.reg)); r16(m.reg) = v; break; }
        case 0x88: { const ModRm m = decode(); setRm8(m, r8(m.reg)); break; }
        case 0x89: { const ModRm m = decode(); setRm16(m, r16(m.reg)); break; }
        case 0x8A: { const ModRm m = decode(); r8(m.reg) = getRm8(m); break; }
        case 0x8B: { const ModRm m = decode(); r16(m.reg) = getRm16(m); break; }
        case 0x8C: case 0x8D: case 0x8E: case 0x8F: executeSegmentMoves(op); break;
        case 0x90: break;
        // CBW: AL 80h gives AX FF80h. CWD below spreads bit 15 of AX over DX in the same way.
        case 0x98: r16(AX) = s8(r8(AX)); break;
        case 0x99: r16(DX) = (r16(AX) & 0x8000) ? 0xFFFF : 0; break;
        case 0x9A: {
            const std::uint16_t ip = fetch16(), cs = fetch16();
            push(regs_.seg[CS]);
            push(regs_.ip);
            farJump(cs, ip);
            break;
        }
        // WAIT raises exception 7 when both bits are set, which lets a system switch the
        // coprocessor's state after a task switch. With either bit clear it does nothing here.
        case 0x9B: if ((msw_ & (msw::MP | msw::TS)) == (msw::MP | msw::TS)) fault(7); break;
        case 0x9C: push(flag::canonical(f)); break;
        case 0x9D: setFlags(pop()); break;
        // D5h covers SF, ZF, AF, PF and CF, the flags SAHF takes from AH; OF and the control flags
        // stay.
        case 0x9E: alu::put(f, 0xD5, r8(4) & 0xD5); break;
        case 0x9F: r8(4) = static_cast<std::uint8_t>(f); break;
        case 0xA0: r8(AX) = rd8(seg(DS), fetch16()); break;
        case 0xA1: snapshot(); r16(AX) = rd16(seg(DS), fetch16()); break;
        case 0xA2: wr8(seg(DS), fetch16(), r8(AX)); break;
        case 0xA3: snapshot(); wr16(seg(DS), fetch16(), r16(AX)); break;
        case 0xA8: alu::logic<std::uint8_t>(f, r8(AX) & fetch8()); break;
        case 0xA9: alu::logic<std::uint16_t>(f, r16(AX) & fetch16()); break;
        default: stringOp(op); break;  // A4h-A7h, AAh-AFh
    }
}

// 8Ch-8Fh: MOV to and from a segment register, LEA and POP r/m.
void Processor::executeSegmentMoves(std::uint8_t op) {
    // All four opcodes carry a ModRM byte, so it is decoded once, displacement included, before
    // any of them is refused.
    const ModRm m = decode();
    switch (op) {
        case 0x8C:
            // The reg field can hold 0-7, but there are four segment registers; the rest is an
            // invalid opcode.
            if (m.reg > 3) return fault(6);
            setRm16(m, regs_.seg[m.reg]);
            break;
        case 0x8D:
            // LEA takes the address itself and reads no memory, so a register operand has no
            // meaning for it.
            if (m.mod == 3) return fault(6);
            r16(m.reg) = m.offset;
            break;
        case 0x8E:
            // CS cannot be loaded by a MOV, as that would move execution without setting IP.
            if (m.reg > 3 || m.reg == CS) return fault(6);
            loadSegment(m.reg, getRm16(m));
            // Interrupts are held off after a load of SS, as for POP SS in executeMisc.
            if (m.reg == SS) shadow_ = attention_ = true;
            break;
        default: {
            if (m.reg != 0) return fault(6);
            // Popped before it is stored, so with SP as the operand the popped word is what
            // remains.
            const std::uint16_t v = pop();
            setRm16(m, v);
            break;
        }
    }
}

// C0h-FFh: shifts, returns, LES/LDS, MOV imm to r/m, ENTER/LEAVE, INT,
// IRET, AAM/AAD, SALC, XLAT, ESC, loops, IN/OUT, calls and jumps, HLT,
// flag instructions and the last groups.
void Processor::executeControl(std::uint8_t op) {
    switch (op) {
        case 0xC0: case 0xC1: case 0xD0: case 0xD1: case 0xD2: case 0xD3: groupShift(op); break;
        // RET n drops the caller's arguments after the return address: with n = 4, SP rises by 6
        // in all.
        case 0xC2: { const std::uint16_t n = fetch16(); regs_.ip = pop(); r16(SP) = static_cast<std::uint16_t>(r16(SP) + n); break; }
        case 0xC3: regs_.ip = pop(); break;
        case 0xC4: loadFarPointer(ES); break;
        case 0xC5: loadFarPointer(DS); break;
        // The immediate lies after the displacement, so decode() has to run before fetch8().
        case 0xC6: { const ModRm m = decode(); if (m.reg != 0) return fault(6); setRm8(m, fetch8()); break; }
        case 0xC7: { const ModRm m = decode(); if (m.reg != 0) return fault(6); setRm16(m, fetch16()); break; }
        case 0xC8: enter(); break;
        // Undoes ENTER: SP goes back to the frame, where the caller's BP lies on top to be popped.
        case 0xC9: snapshot(); r16(SP) = r16(BP); r16(BP) = pop(); break;
        case 0xCA: case 0xCB: {
            // n must be fetched while CS:IP still points into this instruction, before farJump
            // changes it.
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
            // Popped in the order IP, CS, FLAGS, the reverse of what an interrupt pushes.
            const std::uint16_t ip = pop(), cs = pop();
            farJump(cs, ip);
            setFlags(pop());
            break;
        }
        case 0xD4: case 0xD5: decimalAdjust(op); break;
        case 0xD6: r8(AX) = (regs_.flags & flag::CF) ? 0xFF : 0; break;
        // XLAT looks up byte AL of a table at BX. The sum wraps at 64 KiB, and a segment prefix
        // can replace DS.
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
            // E2h looks at CX alone. E1h goes on while ZF is set and E0h while it is clear, which
            // the comparison of the two truth values expresses: for E0h, false == zf holds when ZF
            // is 0.
            const bool go = cx != 0 && (op == 0xE2 || (op == 0xE1) == zf);
            if (go) regs_.ip = static_cast<std::uint16_t>(regs_.ip + d);
            break;
        }
        // JCXZ tests CX without decrementing it, so placed before a loop it can skip the 65536
        // rounds that CX 0 would give.
        case 0xE3: { const std::uint16_t d = s8(fetch8()); if (r16(CX) == 0) regs_.ip = static_cast<std::uint16_t>(regs_.ip + d); break; }
        case 0xE4: r8(AX) = portIn8(fetch8()); break;
        // A port number in the instruction is one byte and reaches ports 0-FFh; the forms with DX
        // reach all 65536.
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
        // attention_ makes run() call handleAttention() before another instruction is executed.
        case 0xF4: halted_ = attention_ = true; break;
        case 0xF5: regs_.flags ^= flag::CF; break;
        case 0xF6: case 0xF7: groupUnary(op); break;
        case 0xF8: regs_.flags &= static_cast<std::uint16_t>(~flag::CF); break;
        case 0xF9: regs_.flags |= flag::CF; break;
        case 0xFA: setIf(false); break;
        case 0xFB:
            // Tested before setIf changes the flag. Interrupts are held off for one more
            // instruction when STI really turns them on, so that STI followed by RET or HLT is not
            // split; a second STI in a row does not extend the delay.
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
