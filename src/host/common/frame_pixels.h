#pragma once
// The one step from the machine's frame to pixels, for every host: the
// window's drawable, the page's canvas, screenshots. The graphics modes go
// through the palette; the text modes are drawn in 8 x 16 cells of the
// frame's character set (16 x 16 with 40 columns), attribute bits 0-3 the
// foreground and 4-7 the background, or bit 7 blinking where the frame
// says so, and the cursor's lines over its cell. Each pixel is one 32-bit word, the colour as the target
// wants it; only the part asked for is drawn.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "machine/frame.h"

namespace host {

// The palette's colours (16, or 256 in the 256-colour mode), each as a
// word of the target's pixel format.
using PaletteWords = std::array<std::uint32_t, 256>;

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
