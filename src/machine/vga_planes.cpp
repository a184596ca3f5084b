/*
 * Turns a processor's byte accesses into changes of up to four planes, as the graphics controller
 * and sequencer registers direct. A read copies the addressed byte of every plane into the
 * latches, and a later write blends its data with them, so the order of reads and writes matters
 * to the result. Chained accesses and put go straight to plane memory and leave the latches as
 * they were. colours gathers the four planes back into pixel values for drawing.
 */
#include "machine/vga_planes.h"

namespace machine {

namespace {

// Bits leaving on the right return on the left: 0x81 turned by 1 becomes 0xC0. The count must be 0
// to 7.
std::uint8_t rotateRight(std::uint8_t value, int count) {
    return static_cast<std::uint8_t>((value >> count) | (value << ((8 - count) & 7)));
}

std::uint8_t combine(std::uint8_t value, std::uint8_t latch, int function) {
    switch (function) {
        case 1:
            return static_cast<std::uint8_t>(value & latch);
        case 2:
            return static_cast<std::uint8_t>(value | latch);
        case 3:
            return static_cast<std::uint8_t>(value ^ latch);
        default:
            return value;
    }
}

// Widens one plane's colour bit to all eight pixels of a byte.
std::uint8_t spread(int bit) { return bit != 0 ? 0xFF : 0x00; }

}  // namespace

void VgaPlanes::write(std::uint16_t offset, std::uint8_t value, const VgaRegisters& registers) {
    const auto& gc = registers.graphics;
    const int writeMode = gc[graphics::kMode] & 3;
    const int function = (gc[graphics::kRotate] >> 3) & 3;
    const std::uint8_t rotated = rotateRight(value, gc[graphics::kRotate] & 7);
    std::uint8_t mask = gc[graphics::kBitMask];
    // In write mode 3 the processor's byte narrows the mask instead of supplying data. The colour
    // then comes from set/reset in the default case below.
    if (writeMode == 3) mask = static_cast<std::uint8_t>(mask & rotated);
    const std::uint8_t mapMask = registers.sequencer[sequencer::kMapMask];
    for (int plane = 0; plane < 4; ++plane) {
        if ((mapMask & (1 << plane)) == 0) continue;
        const std::uint8_t latch = latches_[static_cast<std::size_t>(plane)];
        std::uint8_t result = latch;
        const int setReset = (gc[graphics::kSetReset] >> plane) & 1;
        switch (writeMode) {
            case 0: {
                // Set/reset is enabled plane by plane, so one write can mix a fixed colour bit in
                // some planes with the processor's byte in others.
                const bool fromSetReset = ((gc[graphics::kEnableSetReset] >> plane) & 1) != 0;
                result = combine(fromSetReset ? spread(setReset) : rotated, latch, function);
                break;
            }
            case 1:
                // The latches go out unchanged, with value and bit mask ignored. A read followed
                // by a write thus copies eight pixels in all enabled planes at once.
                break;
            case 2:
                // The low four bits of the value are a colour, one bit for each plane.
                result = combine(spread((value >> plane) & 1), latch, function);
                break;
            default:
                result = combine(spread(setReset), latch, function);
                break;
        }
        // Masked-out bits come from the latches, not from memory, so keeping neighbouring pixels
        // needs a read of the same offset first. With mask 0x80, result 0xFF and latch 0x0F the
        // byte stored is 0x8F.
        if (writeMode != 1) result = static_cast<std::uint8_t>((result & mask) | (latch & ~mask));
        planes_[static_cast<std::size_t>(plane)][offset] = result;
    }
}

std::uint8_t VgaPlanes::read(std::uint16_t offset, const VgaRegisters& registers) {
    // All four latches load whichever plane or read mode supplies the answer, because the next
    // write may use each of them.
    for (std::size_t plane = 0; plane < 4; ++plane) latches_[plane] = planes_[plane][offset];
    const auto& gc = registers.graphics;
    if ((gc[graphics::kMode] & 0x08) == 0) return latches_[gc[graphics::kReadMap] & 3];
    // Read mode 1: a bit is set where every plane that counts matches the
    // compare colour.
    std::uint8_t matches = 0xFF;
    for (int plane = 0; plane < 4; ++plane) {
        // A plane whose bit is 0 is left out of the comparison. If all four are, the answer stays
        // 0xFF.
        if (((gc[graphics::kColourDontCare] >> plane) & 1) == 0) continue;
        const std::uint8_t want = spread((gc[graphics::kColourCompare] >> plane) & 1);
        // The exclusive-or marks the pixels that differ: latch 0xF0 against 0xFF gives 0x0F, which
        // leaves the left four as matches.
        matches = static_cast<std::uint8_t>(matches & ~(latches_[static_cast<std::size_t>(plane)] ^ want));
    }
    return matches;
}

void VgaPlanes::writeChained(std::uint16_t address, std::uint8_t value, const VgaRegisters& registers) {
    // Four neighbouring addresses share one plane offset: addresses 4 to 7 are planes 0 to 3 at
    // offset 1. The map mask can still block the write.
    const int plane = address & 3;
    if ((registers.sequencer[sequencer::kMapMask] & (1 << plane)) == 0) return;
    planes_[static_cast<std::size_t>(plane)][address >> 2] = value;
}

std::uint8_t VgaPlanes::readChained(std::uint16_t address) const {
    return planes_[static_cast<std::size_t>(address & 3)][address >> 2];
}

std::array<std::uint8_t, 8> VgaPlanes::colours(std::uint16_t offset) const {
    std::array<std::uint8_t, 8> out{};
    for (int plane = 0; plane < 4; ++plane) {
        const std::uint8_t bits = planes_[static_cast<std::size_t>(plane)][offset];
        // Plane n supplies bit n of each colour. If just planes 0 and 2 hold 0x80, the leftmost
        // pixel is 5 and the rest are 0.
        for (int dot = 0; dot < 8; ++dot)
            if ((bits & (0x80 >> dot)) != 0)
                out[static_cast<std::size_t>(dot)] |= static_cast<std::uint8_t>(1 << plane);
    }
    return out;
}

void VgaPlanes::clear() {
    for (auto& plane : planes_) plane.fill(0);
    latches_.fill(0);
}

}  // namespace machine
