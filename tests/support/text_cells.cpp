/*
 * Turns a screenshot back into text by comparing each 8 x 16 cell with the glyphs of the machine's
 * character set. Rows are read cell by cell from the top-left 640 x 400 pixels; a smaller image
 * gives empty rows.
 */
#include "support/text_cells.h"

#include <array>
#include <cstdint>

#include "machine/vga.h"

namespace test {

namespace {

constexpr int kColumns = 80, kRows = 25, kCellWidth = 8, kCellHeight = 16;

std::array<std::uint8_t, 3> pixel(const host::RgbImage& image, int x, int y) {
    const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) + static_cast<std::size_t>(x)) * 3;
    return {image.rgb[at], image.rgb[at + 1], image.rgb[at + 2]};
}

char cellAt(const host::RgbImage& image, int row, int column) {
    const int left = column * kCellWidth, top = row * kCellHeight;
    const auto background = pixel(image, left, top);
    // One byte for each pixel row, leftmost pixel in the highest bit: ink at x = 0 and x = 3 gives
    // 0x80 | 0x10 = 0x90.
    std::array<std::uint8_t, kCellHeight> bits{};
    for (int y = 0; y < kCellHeight; ++y)
        for (int x = 0; x < kCellWidth; ++x)
            if (pixel(image, left + x, top + y) != background) bits[static_cast<std::size_t>(y)] |= static_cast<std::uint8_t>(0x80 >> x);
    // Only printable ASCII is tried, and the lowest matching code wins.
    for (int code = 32; code < 127; ++code) {
        bool same = true;
        for (int y = 0; y < kCellHeight && same; ++y)
            same = machine::kCharacterSet[static_cast<std::size_t>(code * kCellHeight + y)] == bits[static_cast<std::size_t>(y)];
        if (same) return static_cast<char>(code);
    }
    return '?';
}

}  // namespace

std::string readTextRow(const host::RgbImage& image, int row) {
    if (image.width < kColumns * kCellWidth || image.height < kRows * kCellHeight) return {};
    std::string text;
    for (int column = 0; column < kColumns; ++column) text += cellAt(image, row, column);
    // In an all-blank row the search gives npos, and npos + 1 wraps to 0, so the result is empty.
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

std::string readTextScreen(const host::RgbImage& image) {
    std::string text;
    for (int row = 0; row < kRows; ++row) text += readTextRow(image, row) + "\n";
    return text;
}

}  // namespace test
