#pragma once
// Turns the display adapter's memory into RGB pixels, as a monitor shows it:
// the graphics modes through the palette, the text mode in 8 x 16 cells of
// the built-in character set. The pointer is drawn over a copy, never into
// the machine's memory.
#include <cstdint>
#include <vector>

#include "machine/vga.h"

namespace host {

struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;  // 3 bytes a pixel, rows top to bottom
};

// 640 x 480, 320 x 200 or 640 x 400 (text mode).
RgbImage renderScreen(const machine::Vga& vga);
// The classic arrow, white with a black edge, tip at the pointer position
// given in the 640 x 480 coordinates of the mouse driver (scaled for the
// other modes); clipped to the image.
void drawPointer(RgbImage& image, int mouseX, int mouseY);

}  // namespace host
