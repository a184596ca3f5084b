#pragma once
// Where the C++ services of the BIOS and DOS put the stub of their vector:
// three bytes each in the BIOS segment, so that a program's own handler can
// chain on to the service (see Processor::setService).
#include <cstdint>

namespace machine::bios {

inline constexpr std::uint16_t kStubSegment = 0xF000;

constexpr std::uint16_t stubOffset(std::uint8_t vector) { return static_cast<std::uint16_t>(0x1000 + 3 * vector); }

}  // namespace machine::bios
