// The graphics modes' pixels for the video BIOS, straight into the planes.
#include "machine/vga_program_display.h"

namespace machine {

void ProgramDisplay::plot(int x, int y, std::uint8_t colour, bool exclusiveOr) {
    if (mode_ == 0x13) {
        // Points off the screen are ignored, so callers may draw shapes that cross its edge. The
        // largest index, 199 * 320 + 319 = 63999, fits in 16 bits.
        if (x < 0 || y < 0 || x >= 320 || y >= 200) return;
        const auto index = static_cast<std::uint16_t>(y * 320 + x);
        const std::uint8_t old = planes_.readChained(index);
        const auto value = static_cast<std::uint8_t>(exclusiveOr ? old ^ colour : colour);
        // put ignores the map mask, so the pixel lands whatever the program left in the registers.
        // Index 5 goes to plane 1 at offset 1, where readChained looks for it.
        planes_.put(index & 3, static_cast<std::uint16_t>(index >> 2), value);
        drawChainedByte(index, value);
        return;
    }
    if (mode_ != 0x12 || x < 0 || y < 0 || x >= 640 || y >= 480) return;
    // Eight pixels share an offset, 80 offsets to a row: x = 10, y = 1 gives offset 81 and bit
    // 0x20.
    const auto offset = static_cast<std::uint16_t>(y * 80 + x / 8);
    const auto bit = static_cast<std::uint8_t>(0x80 >> (x & 7));
    // Each plane holds one bit of the colour. Replacing must also clear the planes whose colour
    // bit is 0, while exclusive-or leaves those alone, so plotting twice restores the pixel.
    for (int plane = 0; plane < 4; ++plane) {
        const std::uint8_t old = planes_.at(plane, offset);
        const bool set = ((colour >> plane) & 1) != 0;
        std::uint8_t value = old;
        if (exclusiveOr)
            value = set ? static_cast<std::uint8_t>(old ^ bit) : old;
        else
            value = set ? static_cast<std::uint8_t>(old | bit) : static_cast<std::uint8_t>(old & ~bit);
        planes_.put(plane, offset, value);
    }
    // Drawn once all four planes are written, since each pixel's colour is put together from all
    // of them.
    drawPlanarByte(offset);
}

std::uint8_t ProgramDisplay::pixelAt(int x, int y) const {
    if (mode_ == 0x13)
        return x < 0 || y < 0 || x >= 320 || y >= 200 ? 0
                                                      : planes_.readChained(static_cast<std::uint16_t>(y * 320 + x));
    if (mode_ != 0x12 || x < 0 || y < 0 || x >= 640 || y >= 480) return 0;
    return planes_.colours(static_cast<std::uint16_t>(y * 80 + x / 8))[static_cast<std::size_t>(x & 7)];
}

}  // namespace machine
