#pragma once
// The 80286's registers in real mode, as a program sees them.
#include <cstdint>

namespace machine::cpu {

// General registers in the order the instruction encoding numbers them.
enum Reg16 : int { AX, CX, DX, BX, SP, BP, SI, DI };
// Segment registers, likewise.
enum Segment : int { ES, CS, SS, DS };

// FLAGS bits.
namespace flag {
constexpr std::uint16_t CF = 0x0001;
constexpr std::uint16_t PF = 0x0004;
constexpr std::uint16_t AF = 0x0010;
constexpr std::uint16_t ZF = 0x0040;
constexpr std::uint16_t SF = 0x0080;
constexpr std::uint16_t TF = 0x0100;
constexpr std::uint16_t IF = 0x0200;
constexpr std::uint16_t DF = 0x0400;
constexpr std::uint16_t OF = 0x0800;
// The arithmetic flags that ALU instructions set.
constexpr std::uint16_t Arith = CF | PF | AF | ZF | SF | OF;
// In real mode bits 12-15 read 0, bit 1 reads 1 and bits 3 and 5 read 0,
// whatever is loaded into them.
constexpr std::uint16_t Writable = 0x0FD5;
constexpr std::uint16_t AlwaysOne = 0x0002;
constexpr std::uint16_t canonical(std::uint16_t value) {
    return static_cast<std::uint16_t>((value & Writable) | AlwaysOne);
}
}  // namespace flag

// The machine status word: protection enable, monitor coprocessor, emulate
// coprocessor, task switched. The other bits read 1 on a 286.
namespace msw {
constexpr std::uint16_t PE = 0x0001;
constexpr std::uint16_t MP = 0x0002;
constexpr std::uint16_t EM = 0x0004;
constexpr std::uint16_t TS = 0x0008;
constexpr std::uint16_t AtReset = 0xFFF0;
}  // namespace msw

// A register's halves, and a register made of two.
constexpr std::uint8_t lowByte(std::uint16_t word) { return static_cast<std::uint8_t>(word & 0xFF); }
constexpr std::uint8_t highByte(std::uint16_t word) { return static_cast<std::uint8_t>(word >> 8); }
constexpr std::uint16_t joinBytes(std::uint8_t high, std::uint8_t low) {
    return static_cast<std::uint16_t>(high << 8 | low);
}

struct Registers {
    std::uint16_t gpr[8] = {};
    std::uint16_t seg[4] = {};
    std::uint16_t ip = 0;
    std::uint16_t flags = flag::AlwaysOne;
};

}  // namespace machine::cpu
