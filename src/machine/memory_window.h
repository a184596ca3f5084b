#pragma once
// Memory that is not plain RAM: the display adapter's window at A0000h to
// BFFFFh, whose reads and writes go through its registers (planes, latches,
// the bit mask) rather than into conventional memory.
#include <cstdint>

namespace machine {

class MemoryWindow {
public:
    static constexpr std::uint32_t kStart = 0xA0000;
    static constexpr std::uint32_t kBytes = 0x20000;

    virtual ~MemoryWindow() = default;
    // `address` is physical, kStart <= address < kStart + kBytes.
    virtual std::uint8_t read(std::uint32_t address) = 0;
    virtual void write(std::uint32_t address, std::uint8_t value) = 0;
};

}  // namespace machine
