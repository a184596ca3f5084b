#pragma once
// Turns the machine's frame into RGB pixels, as a monitor shows it: the
// graphics modes through the palette, the text mode in 8 x 16 cells of the
// character set (through the frame-to-pixels step of frame_pixels.h). The
// pointer is drawn over a copy, never into the machine.
#include <cstdint>
#include <vector>

#include "machine/frame.h"

namespace host {

struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;  // 3 bytes a pixel, rows top to bottom
};

// 640 x 480, 320 x 200 or 640 x 400 (the text modes).
RgbImage renderScreen(const machine::Frame& frame);
// The pointer's shape, white body with a black edge, tip at its position
// given in the 640 x 480 coordinates of the mouse driver (scaled for the
// other modes); clipped to the image. Drawn whether or not it is visible.
void drawPointer(RgbImage& image, const machine::PointerView& pointer);

}  // namespace host
