#pragma once
// The one step from the machine's frame to pixels, for every host: the
// window's drawable, the page's canvas, screenshots. The graphics modes go
// through the palette; the text mode is drawn in 8 x 16 cells of the
// frame's character set, attribute bits 0-3 the foreground and 4-7 the
// background (bright backgrounds rather than blinking, as with blinking
// switched off). Each pixel is one 32-bit word, the colour as the target
// wants it; only the part asked for is drawn.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "machine/frame.h"

namespace host {

// The 16 colours, each as a word of the target's pixel format.
using PaletteWords = std::array<std::uint32_t, 16>;

// Words whose bytes in memory are red, green, blue and 255, as a canvas's
// RGBA data is laid out.
std::uint32_t rgbaWord(machine::Rgb colour);
PaletteWords rgbaWords(std::span<const machine::Rgb> palette);

// Writes the pixels of `frame` inside `area` (which lies within the frame)
// as words of `colours`: the area's row y to out + (y - area.top) * stride,
// its column x to x - area.left of that row.
void writeFramePixels(const machine::Frame& frame, const machine::PixelRect& area, const PaletteWords& colours,
                      std::uint32_t* out, std::size_t stride);

}  // namespace host
