#include "host/common/frame_pixels.h"

#include <algorithm>
#include <cstring>

namespace host {

namespace {

using machine::PixelRect;
using machine::Vga;

void writeGraphics(const machine::Frame& frame, const PixelRect& area, const PaletteWords& colours,
                   std::uint32_t* out, std::size_t stride) {
    const std::uint8_t* pixels = frame.pixels.data();
    const auto width = static_cast<std::size_t>(frame.width);
    for (int y = area.top; y < area.bottom(); ++y, out += stride) {
        const std::uint8_t* in = pixels + static_cast<std::size_t>(y) * width + static_cast<std::size_t>(area.left);
        for (int x = 0; x < area.width; ++x) out[x] = colours[in[x] & 0x0F];
    }
}

// Cell by cell; a cell the area cuts is drawn only where it lies inside.
void writeText(const machine::Frame& frame, const PixelRect& area, const PaletteWords& colours, std::uint32_t* out,
               std::size_t stride) {
    const int firstColumn = area.left / Vga::kCellWidth, lastColumn = (area.right() - 1) / Vga::kCellWidth;
    const int firstRow = area.top / Vga::kCellHeight, lastRow = (area.bottom() - 1) / Vga::kCellHeight;
    for (int row = firstRow; row <= lastRow; ++row) {
        const int top = row * Vga::kCellHeight;
        const int firstLine = std::max(area.top - top, 0), endLine = std::min(area.bottom() - top, Vga::kCellHeight);
        for (int column = firstColumn; column <= lastColumn; ++column) {
            const Vga::TextCell& cell = frame.cells[static_cast<std::size_t>(row * Vga::kTextColumns + column)];
            const std::uint32_t foreground = colours[cell.attribute & 0x0F];
            const std::uint32_t background = colours[cell.attribute >> 4];
            const std::uint8_t* glyph = &frame.characterSet[static_cast<std::size_t>(cell.character) * 16];
            const int left = column * Vga::kCellWidth;
            const int firstDot = std::max(area.left - left, 0), endDot = std::min(area.right() - left, Vga::kCellWidth);
            for (int line = firstLine; line < endLine; ++line) {
                std::uint32_t* to = out + static_cast<std::size_t>(top + line - area.top) * stride;
                for (int dot = firstDot; dot < endDot; ++dot)
                    to[left - area.left + dot] = (glyph[line] & (0x80 >> dot)) != 0 ? foreground : background;
            }
        }
    }
}

}  // namespace

std::uint32_t rgbaWord(machine::Rgb colour) {
    const std::uint8_t bytes[4] = {colour.r, colour.g, colour.b, 255};
    std::uint32_t word = 0;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

PaletteWords rgbaWords(std::span<const machine::Rgb> palette) {
    PaletteWords words{};
    for (std::size_t i = 0; i < words.size() && i < palette.size(); ++i) words[i] = rgbaWord(palette[i]);
    return words;
}

void writeFramePixels(const machine::Frame& frame, const PixelRect& area, const PaletteWords& colours,
                      std::uint32_t* out, std::size_t stride) {
    if (area.empty()) return;
    if (frame.mode == machine::VideoMode::Text80x25) writeText(frame, area, colours, out, stride);
    else writeGraphics(frame, area, colours, out, stride);
}

}  // namespace host
