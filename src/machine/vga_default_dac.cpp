// The colours the DAC holds after a mode is set, 6 bits a component.
#include <array>

#include "machine/vga.h"
#include "machine/vga_registers.h"

namespace machine {

namespace {

using Levels = std::array<std::uint8_t, 5>;

// Each colour takes three bytes in the order red, green, blue. The casts do not limit the range,
// so callers pass components of 0 to 63.
void put(VgaRegisters& registers, std::size_t index, int r, int g, int b) {
    registers.dac[index * 3] = static_cast<std::uint8_t>(r);
    registers.dac[index * 3 + 1] = static_cast<std::uint8_t>(g);
    registers.dac[index * 3 + 2] = static_cast<std::uint8_t>(b);
}

// Bits 0-2 blue, green and red at two thirds, bits 3-5 at one third.
void loadSixtyFourColours(VgaRegisters& registers) {
    for (std::size_t i = 0; i < 256; ++i) {
        // Full level is 0x2A + 0x15 = 0x3F. Index 0x14 has bits 2 and 4 set, giving red 0x2A,
        // green 0x15 and blue 0, a brown. Bits 6 and 7 are ignored, so the 64 colours repeat four
        // times over the 256 entries.
        const auto level = [i](int bit) { return ((i >> bit) & 1) * 0x2A + ((i >> (bit + 3)) & 1) * 0x15; };
        put(registers, i, static_cast<int>(level(2)), static_cast<int>(level(1)), static_cast<int>(level(0)));
    }
}

// 24 hues around the colour circle from blue, one component moving at a
// time through the five levels.
void loadHues(VgaRegisters& registers, std::size_t first, const Levels& s) {
    const int lo = s[0], hi = s[4];
    for (std::size_t step = 0; step < 4; ++step) {
        // Each of the six sides of the circle takes four steps and leaves its end level to the
        // next side, so no corner comes twice. With levels 0 to 63 the first side starts at blue
        // (0, 0, 63), and the second starts at (63, 0, 63).
        const int up = s[step], down = s[4 - step];
        put(registers, first + step, up, lo, hi);
        put(registers, first + 4 + step, hi, lo, down);
        put(registers, first + 8 + step, hi, up, lo);
        put(registers, first + 12 + step, down, hi, lo);
        put(registers, first + 16 + step, lo, hi, up);
        put(registers, first + 20 + step, lo, down, hi);
    }
}

// Entries 0-15 are the default palette, 16-31 greys and 32-247 nine blocks of 24 hues. The last
// eight stay black from the fill.
void loadTwoHundredFiftySix(VgaRegisters& registers) {
    registers.dac.fill(0);
    for (std::size_t i = 0; i < 16; ++i) {
        const Rgb c = kDefaultPalette[i];
        // Drops 8-bit components to the DAC's 6 bits: 0xAA becomes 0x2A and 0x55 becomes 0x15.
        put(registers, i, c.r >> 2, c.g >> 2, c.b >> 2);
    }
    static constexpr std::array<std::uint8_t, 16> kGreys = {0,  5,  8,  11, 14, 17, 20, 24,
                                                            28, 32, 36, 40, 45, 50, 56, 63};
    for (std::size_t i = 0; i < 16; ++i) put(registers, 16 + i, kGreys[i], kGreys[i], kGreys[i]);
    // Each group of three shares a top level (63, 28, then 16). Within a group the lowest level
    // rises towards the top one, which makes the hues paler.
    static constexpr std::array<Levels, 9> kBlocks = {{
        {0, 16, 31, 47, 63},
        {31, 39, 47, 55, 63},
        {45, 49, 54, 58, 63},
        {0, 7, 14, 21, 28},
        {14, 17, 21, 24, 28},
        {20, 22, 24, 26, 28},
        {0, 4, 8, 12, 16},
        {8, 10, 12, 14, 16},
        {11, 12, 13, 15, 16},
    }};
    for (std::size_t block = 0; block < kBlocks.size(); ++block) loadHues(registers, 32 + 24 * block, kBlocks[block]);
}

}  // namespace

void loadDefaultDac(VgaRegisters& registers, bool forTwoHundredFiftySixColours) {
    if (forTwoHundredFiftySixColours)
        loadTwoHundredFiftySix(registers);
    else
        loadSixtyFourColours(registers);
}

}  // namespace machine
