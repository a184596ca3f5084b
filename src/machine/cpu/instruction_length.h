#pragma once
// The length of an instruction after its prefixes, from its opcode and
// ModR/M byte. The 286 refuses an instruction longer than 10 bytes, prefixes
// included, with interrupt 13; only then does the processor need the length
// before executing, so this is the slow path of a run of many prefixes.
#include <cstdint>

namespace machine::cpu {

constexpr int kLongestInstruction = 10;

// `bytes` holds at least 6 bytes from the opcode on.
int instructionLength(const std::uint8_t* bytes);

}  // namespace machine::cpu
