/*
 * Expands a 32 x 32 picture, held as rows of hexadecimal digits, into an RGB image of any whole
 * scale. programIcon walks the output pixels, finds the source digit for each, turns it into a
 * palette number and copies that entry of the default palette. The picture and the palette are
 * constants, so the result depends on the scale alone.
 */
#include "host/common/program_icon.h"

#include <array>
#include <cstddef>

#include "machine/vga.h"

namespace host {

namespace {

// One hexadecimal digit a pixel: its palette number.
constexpr std::array<const char*, kIconSize> kPicture = {
    "00000000000000000000000000000000",
    "0ffffffffffffffffffffffffffffff0",
    "07711111111111777777777777777770",
    "07711111111111777777777777777770",
    "08888888888888888888888888888880",
    "03333333333333333333333333333330",
    "03333333333333333333333333333330",
    "033fffffffffff833fffffffffff8330",
    "033f7777777777833f77777777778330",
    "033f7700000077833f77000000778330",
    "033f8888888888833f88888888888330",
    "03333333333333333333333333333330",
    "033fffffffffff833fffffffffff8330",
    "033f7777777777833f77777777778330",
    "033f7700000077833f77000000778330",
    "033f8888888888833f88888888888330",
    "03333333333333333333333333333330",
    "033fffffffffff833333333333333330",
    "033f7777777777833333333333333330",
    "033f7700000077833333333333333330",
    "033f8888888888833333333333333330",
    "03333333333333333333333333333330",
    "03333333333333333333333333333330",
    "03333333333333333333333333333330",
    "0ffffffffffffffffffffffffffffff0",
    "07777777777777777777777777777770",
    "07ffffffff8777777777777777777770",
    "07f7c777778777777777770070700770",
    "07f70000078777777777770070700770",
    "07f88888888777777777777777777770",
    "07777777777777777777777777777770",
    "00000000000000000000000000000000",
};

// Takes '0' to '9' and lower-case 'a' to 'f' only: 'f' gives 15, but 'A' would give -22 and index
// outside the palette.
int paletteNumber(char digit) { return digit <= '9' ? digit - '0' : digit - 'a' + 10; }

}  // namespace

RgbImage programIcon(int scale) {
    RgbImage image;
    image.width = image.height = kIconSize * scale;
    image.rgb.resize(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 3);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            // Integer division repeats each source pixel: at scale 3, output columns 3 to 5 all
            // read digit 1 of their row.
            const machine::Rgb colour = machine::kDefaultPalette[static_cast<std::size_t>(
                paletteNumber(kPicture[static_cast<std::size_t>(y / scale)][x / scale]))];
            // Rows lie end to end without padding, three bytes a pixel.
            std::uint8_t* pixel = &image.rgb[(static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) +
                                              static_cast<std::size_t>(x)) * 3];
            pixel[0] = colour.r;
            pixel[1] = colour.g;
            pixel[2] = colour.b;
        }
    }
    return image;
}

}  // namespace host
