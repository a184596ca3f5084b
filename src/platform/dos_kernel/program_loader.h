#pragma once
// Loading a program into memory: its environment block, its PSP and its
// image, a flat .COM at PSP:0100h or an MZ executable with its relocations,
// and the registers it starts with. An image that begins with "MZ" is an
// MZ executable whatever its name; anything else is flat.
#include <cstdint>
#include <string>
#include <vector>

#include "machine/cpu/processor.h"
#include "platform/dos_kernel/memory_blocks.h"

namespace platform::dos_kernel {

// The PSP's fields, by offset.
namespace psp {
inline constexpr std::uint16_t kTopOfMemory = 0x02;
inline constexpr std::uint16_t kDosCall = 0x05;
inline constexpr std::uint16_t kTerminateVector = 0x0A;
inline constexpr std::uint16_t kBreakVector = 0x0E;
inline constexpr std::uint16_t kCriticalVector = 0x12;
inline constexpr std::uint16_t kParent = 0x16;
inline constexpr std::uint16_t kHandles = 0x18;
inline constexpr std::uint16_t kHandleCount = 20;
inline constexpr std::uint16_t kEnvironment = 0x2C;
inline constexpr std::uint16_t kFcb1 = 0x5C;
inline constexpr std::uint16_t kFcb2 = 0x6C;
inline constexpr std::uint16_t kTail = 0x80;
}  // namespace psp

struct LoadRequest {
    std::string image;                     // the file's bytes
    std::string dosName;                   // the full DOS name, "C:\GAMES\GUESS.COM"
    std::string tail;                      // the command tail, " 12 A:X" (at most 126 bytes kept)
    std::vector<std::string> environment;  // "NAME=value", in order
    std::uint16_t parentPsp = 0;
    std::uint32_t dosCall = 0;  // segment:offset that the far call at PSP:5 reaches
    std::function<bool(char)> driveMapped;
};

struct LoadedProgram {
    std::uint16_t error = 0;  // a DOS error: 8 no memory, 0Bh a bad image
    std::uint16_t psp = 0;
    machine::cpu::Registers entry;
};

LoadedProgram loadProgram(machine::cpu::Processor& cpu, MemoryBlocks& blocks, const LoadRequest& request);

// Function 4B03h: the image at `segment`, an MZ image's relocations by
// `relocation`; no PSP, no memory taken. 0, or a DOS error.
std::uint16_t loadOverlay(machine::cpu::Processor& cpu, const std::string& image, std::uint16_t segment,
                          std::uint16_t relocation);

}  // namespace platform::dos_kernel
