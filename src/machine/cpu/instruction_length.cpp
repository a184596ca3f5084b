/*
 * Adds up an instruction's length from opcode ranges and its ModR/M byte, executing nothing and
 * keeping no state. The opcode decides whether a ModR/M byte follows; displacement and immediate
 * bytes are then added. Prefixes must already be skipped, and operands and addresses are taken as
 * 16-bit.
 */
#include "machine/cpu/instruction_length.h"

namespace machine::cpu {

namespace {
bool hasModRm(std::uint8_t op) {
    if (op < 0x40) return (op & 7) < 4 || op == 0x0F;
    if (op >= 0x80 && op <= 0x8F) return true;
    if (op >= 0xC4 && op <= 0xC7) return true;
    if (op >= 0xD0 && op <= 0xD3) return true;
    if (op >= 0xD8 && op <= 0xDF) return true;
    switch (op) {
        case 0x62: case 0x69: case 0x6B: case 0xC0: case 0xC1: case 0xF6: case 0xF7: case 0xFE: case 0xFF: return true;
        default: return false;
    }
}

int immediateBytes(std::uint8_t op, std::uint8_t reg) {
    if (op < 0x40 && (op & 7) == 4) return 1;
    if (op < 0x40 && (op & 7) == 5) return 2;
    if ((op >= 0x70 && op <= 0x7F) || (op >= 0xB0 && op <= 0xB7) || (op >= 0xE0 && op <= 0xE7)) return 1;
    if (op >= 0xB8 && op <= 0xBF) return 2;
    // These moves carry a 16-bit offset without a ModR/M byte, so it is counted here.
    if (op >= 0xA0 && op <= 0xA3) return 2;
    switch (op) {
        case 0x6A: case 0x6B: case 0x80: case 0x82: case 0x83: case 0xA8: case 0xC0: case 0xC1: case 0xC6:
        case 0xCD: case 0xD4: case 0xD5: case 0xEB:
            return 1;
        case 0x68: case 0x69: case 0x81: case 0xA9: case 0xC2: case 0xC7: case 0xCA: case 0xE8: case 0xE9: return 2;
        case 0xC8: return 3;
        case 0x9A: case 0xEA: return 4;
        // Only the TEST forms of this group, reg 0 and 1, carry an immediate.
        case 0xF6: return reg < 2 ? 1 : 0;
        case 0xF7: return reg < 2 ? 2 : 0;
        default: return 0;
    }
}

int displacementBytes(std::uint8_t modrm) {
    const int mod = modrm >> 6;
    // Mod 0 with r/m 6 is a bare 16-bit address, not [BP].
    if (mod == 0) return (modrm & 7) == 6 ? 2 : 0;
    if (mod == 3) return 0;
    // Mod 1 and 2 equal their displacement's size in bytes.
    return mod;
}
}  // namespace

int instructionLength(const std::uint8_t* bytes) {
    std::uint8_t op = bytes[0];
    int length = 1;
    if (op == 0x0F) {
        // The 0Fh forms with a ModR/M byte: 00h and 01h.
        op = bytes[1];
        ++length;
        if (op > 1) return length;
        return length + 1 + displacementBytes(bytes[2]);
    }
    if (!hasModRm(op)) return length + immediateBytes(op, 0);
    const std::uint8_t modrm = bytes[1];
    // F7 06 gives 1 + 1 + 2 + 2 = 6; F7 1E, with reg 3, gives 4.
    return length + 1 + displacementBytes(modrm) + immediateBytes(op, static_cast<std::uint8_t>((modrm >> 3) & 7));
}

}  // namespace machine::cpu
