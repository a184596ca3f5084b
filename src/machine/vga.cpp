/*
 * Keeps the picture's state, as palette indices or as text cells depending on the mode, and tells
 * the host what changed. Changes made here end in markWritten, which both notes Change::Screen and
 * adds a rectangle to the dirty region. A mode switch sizes the buffers first and then clears, so
 * the whole new picture counts as changed.
 */
#include "machine/vga.h"

#include <algorithm>

namespace machine {

const std::array<Rgb, 16> kDefaultPalette = {{
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
}};

Vga::Vga(ChangeCounters& changes) : changes_(changes) {
    changes_.note(Change::Screen);
    setMode(VideoMode::Text80x25);
}

int Vga::width() const {
    switch (mode_) {
        case VideoMode::Graphics640x480: return 640;
        case VideoMode::Graphics320x200: return 320;
        case VideoMode::Text80x25: return kTextColumns * kCellWidth;
    }
    return 0;
}

int Vga::height() const {
    switch (mode_) {
        case VideoMode::Graphics640x480: return 480;
        case VideoMode::Graphics320x200: return 200;
        case VideoMode::Text80x25: return kTextRows * kCellHeight;
    }
    return 0;
}

void Vga::setMode(VideoMode mode) {
    mode_ = mode;
    // mode_ must already be set, since width() and height() read it: 320 x 200 gives 64000 bytes.
    // Text mode leaves no pixels, so pixel() and setPixel() have nothing to index there.
    pixels_.assign(mode == VideoMode::Text80x25 ? 0 : static_cast<std::size_t>(width()) * height(), 0);
    dirty_.resize(width(), height());
    clear();
}

void Vga::clear() {
    std::fill(pixels_.begin(), pixels_.end(), 0);
    text_.fill(TextCell{});
    markWritten({0, 0, width(), height()});
}

// Row and column are not checked. Row 2, column 3 is cell 163, and its dirty rectangle starts at
// pixel (24, 32).
void Vga::setCell(int row, int column, TextCell cell) {
    text_[row * kTextColumns + column] = cell;
    markWritten({column * kCellWidth, row * kCellHeight, kCellWidth, kCellHeight});
}

void Vga::scrollText() {
    std::copy(text_.begin() + kTextColumns, text_.end(), text_.begin());
    std::fill(text_.end() - kTextColumns, text_.end(), TextCell{});
    markWritten({0, 0, width(), height()});
}

}  // namespace machine
