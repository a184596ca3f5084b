/*
 * Turns a rectangle of the machine's frame into 32-bit pixels and prepares palette words for it.
 * writeFramePixels picks the path by video mode: graphics pixels are looked up one by one, text
 * cells are drawn from their glyphs with attribute colours, blink and cursor. Both paths put the
 * area's top-left pixel at out itself and step by stride, which counts words, not bytes.
 */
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
    // Outside the 256-colour mode only the low four bits choose the colour, so a pixel of 0x1F
    // gives colour 15.
    const std::uint8_t mask = frame.mode == machine::VideoMode::Graphics320x200x256 ? 0xFF : 0x0F;
    for (int y = area.top; y < area.bottom(); ++y, out += stride) {
        const std::uint8_t* in = pixels + static_cast<std::size_t>(y) * width + static_cast<std::size_t>(area.left);
        for (int x = 0; x < area.width; ++x) out[x] = colours[in[x] & mask];
    }
}

struct CellColours {
    std::uint32_t foreground;
    std::uint32_t background;
};

// Attribute bits 0-3 the foreground, 4-7 the background; where bit 7
// blinks, it hides the character in the blink's off phase instead.
CellColours cellColours(const machine::Frame& frame, std::uint8_t attribute, const PaletteWords& colours) {
    if (!frame.text.blinkAttribute) return {colours[attribute & 0x0F], colours[attribute >> 4]};
    // Bit 7 is left out of the background here: 0x9E is colour 14 on 9 without blinking, 14 on 1
    // with it, and 1 on 1 in the off phase.
    const std::uint32_t background = colours[(attribute >> 4) & 0x07];
    const bool hidden = (attribute & 0x80) != 0 && !frame.text.blinkShown;
    return {hidden ? background : colours[attribute & 0x0F], background};
}

// The glyph's row `line` of the cell at `row`, `column`, the cursor's lines
// drawn solid over it.
std::uint8_t glyphRow(const machine::Frame& frame, const std::uint8_t* glyph, int row, int column, int line) {
    const machine::TextLook& look = frame.text;
    // Both cursor lines are included; a first line greater than the last draws no cursor.
    if (look.cursorShown && row == look.cursorRow && column == look.cursorColumn && line >= look.cursorFirstLine &&
        line <= look.cursorLastLine)
        return 0xFF;
    return glyph[line];
}

// Cell by cell; a cell the area cuts is drawn only where it lies inside.
// 40-column cells are 16 dots wide, each glyph dot doubled.
void writeText(const machine::Frame& frame, const PixelRect& area, const PaletteWords& colours, std::uint32_t* out,
               std::size_t stride) {
    const int cellWidth = frame.width / frame.columns;
    // Shifting a dot right by this finds its glyph bit: in a 16-dot cell dots 6 and 7 both become
    // 3, tested with 0x10.
    const int dotShift = cellWidth == 2 * Vga::kCellWidth ? 1 : 0;
    // The last cell is found from the last dot inside the area: with 8-dot cells, left 12 and
    // right 24 give columns 1 to 2, where 24 / 8 would add column 3.
    const int firstColumn = area.left / cellWidth, lastColumn = (area.right() - 1) / cellWidth;
    const int firstRow = area.top / Vga::kCellHeight, lastRow = (area.bottom() - 1) / Vga::kCellHeight;
    for (int row = firstRow; row <= lastRow; ++row) {
        const int top = row * Vga::kCellHeight;
        const int firstLine = std::max(area.top - top, 0), endLine = std::min(area.bottom() - top, Vga::kCellHeight);
        for (int column = firstColumn; column <= lastColumn; ++column) {
            const Vga::TextCell& cell = frame.cells[static_cast<std::size_t>(row * frame.columns + column)];
            const CellColours colour = cellColours(frame, cell.attribute, colours);
            // Glyphs lie 16 bytes apart, one byte a line, so character 65 starts at byte 1040.
            const std::uint8_t* glyph = &frame.characterSet[static_cast<std::size_t>(cell.character) * 16];
            const int left = column * cellWidth;
            const int firstDot = std::max(area.left - left, 0), endDot = std::min(area.right() - left, cellWidth);
            for (int line = firstLine; line < endLine; ++line) {
                std::uint32_t* to = out + static_cast<std::size_t>(top + line - area.top) * stride;
                const std::uint8_t bits = glyphRow(frame, glyph, row, column, line);
                for (int dot = firstDot; dot < endDot; ++dot)
                    to[left - area.left + dot] = (bits & (0x80 >> (dot >> dotShift))) != 0 ? colour.foreground
                                                                                            : colour.background;
            }
        }
    }
}

}  // namespace

std::uint32_t rgbaWord(machine::Rgb colour) {
    // Copying bytes instead of shifting them together keeps the order in memory the same on
    // little-endian and big-endian machines.
    const std::uint8_t bytes[4] = {colour.r, colour.g, colour.b, 255};
    std::uint32_t word = 0;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

PaletteWords rgbaWords(std::span<const machine::Rgb> palette) {
    PaletteWords words{};
    // Words past the end of a short palette stay 0; colours past the 256th are ignored.
    for (std::size_t i = 0; i < words.size() && i < palette.size(); ++i) words[i] = rgbaWord(palette[i]);
    return words;
}

void writeFramePixels(const machine::Frame& frame, const PixelRect& area, const PaletteWords& colours,
                      std::uint32_t* out, std::size_t stride) {
    // writeText finds its last cell from right() - 1 and bottom() - 1, which name no cell of an
    // empty area.
    if (area.empty()) return;
    if (machine::isTextMode(frame.mode)) writeText(frame, area, colours, out, stride);
    else writeGraphics(frame, area, colours, out, stride);
}

}  // namespace host
