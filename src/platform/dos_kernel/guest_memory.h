#pragma once
// Words, strings and blocks in the memory a program sees, by segment and
// offset, through the processor (offsets wrap inside their segment).
#include <cstdint>
#include <string>
#include <string_view>

#include "machine/cpu/processor.h"

namespace platform::dos_kernel {

inline std::uint16_t peekWord(const machine::cpu::Processor& cpu, std::uint16_t seg, std::uint16_t off) {
    return static_cast<std::uint16_t>(cpu.readByte(seg, off) | (cpu.readByte(seg, static_cast<std::uint16_t>(off + 1)) << 8));
}

inline void pokeWord(machine::cpu::Processor& cpu, std::uint16_t seg, std::uint16_t off, std::uint16_t value) {
    cpu.writeByte(seg, off, static_cast<std::uint8_t>(value));
    cpu.writeByte(seg, static_cast<std::uint16_t>(off + 1), static_cast<std::uint8_t>(value >> 8));
}

// Up to `most` bytes before the first `end` byte.
inline std::string peekText(const machine::cpu::Processor& cpu, std::uint16_t seg, std::uint16_t off, std::size_t most,
                            char end = '\0') {
    std::string text;
    for (std::size_t i = 0; i < most; ++i) {
        const char c = static_cast<char>(cpu.readByte(seg, static_cast<std::uint16_t>(off + i)));
        if (c == end) break;
        text.push_back(c);
    }
    return text;
}

inline std::string peekBytes(const machine::cpu::Processor& cpu, std::uint16_t seg, std::uint16_t off, std::size_t count) {
    std::string bytes(count, '\0');
    for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<char>(cpu.readByte(seg, static_cast<std::uint16_t>(off + i)));
    return bytes;
}

inline void pokeBytes(machine::cpu::Processor& cpu, std::uint16_t seg, std::uint16_t off, std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i)
        cpu.writeByte(seg, static_cast<std::uint16_t>(off + i), static_cast<std::uint8_t>(bytes[i]));
}

// A block that may be longer than what is left of its segment: by
// physical address, as DOS's own copies go.
inline void pokeFar(machine::cpu::Processor& cpu, std::uint32_t physical, std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const std::uint32_t at = physical + static_cast<std::uint32_t>(i);
        cpu.writeByte(static_cast<std::uint16_t>(at >> 4), static_cast<std::uint16_t>(at & 0xF), static_cast<std::uint8_t>(bytes[i]));
    }
}

inline std::uint32_t physicalOf(std::uint16_t seg, std::uint16_t off) { return (static_cast<std::uint32_t>(seg) << 4) + off; }

}  // namespace platform::dos_kernel
