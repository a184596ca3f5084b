#pragma once
// The display adapter's memory in the graphics modes: four planes of 64 KiB
// read and written a byte address at a time through the latches and the
// graphics controller (write modes 0-3 with set/reset, rotation, the logical
// function and the bit mask; read modes 0 and 1 with colour compare).
#include <array>
#include <cstdint>

#include "machine/vga_registers.h"

namespace machine {

class VgaPlanes {
public:
    static constexpr std::uint32_t kPlaneBytes = 0x10000;

    // A processor's write at `offset` in the planes, to those the map mask
    // enables.
    void write(std::uint16_t offset, std::uint8_t value, const VgaRegisters& registers);
    // A processor's read: it loads the latches.
    std::uint8_t read(std::uint16_t offset, const VgaRegisters& registers);
    // Chained: plane offset & 3 at offset >> 2, without the latches.
    void writeChained(std::uint16_t address, std::uint8_t value, const VgaRegisters& registers);
    std::uint8_t readChained(std::uint16_t address) const;

    std::uint8_t at(int plane, std::uint16_t offset) const { return planes_[static_cast<std::size_t>(plane)][offset]; }
    // A plane's byte as it is, past the registers and the latches.
    void put(int plane, std::uint16_t offset, std::uint8_t value) {
        planes_[static_cast<std::size_t>(plane)][offset] = value;
    }
    // The 4-bit colour of the eight pixels of `offset`, leftmost first.
    std::array<std::uint8_t, 8> colours(std::uint16_t offset) const;
    void clear();

private:
    std::array<std::array<std::uint8_t, kPlaneBytes>, 4> planes_{};
    std::array<std::uint8_t, 4> latches_{};
};

}  // namespace machine
