/*
 * Holds the picture as palette indices for the graphics modes and as character cells for the text
 * modes, and records which parts of it changed. Changes pass through markWritten, which counts a
 * screen change and adds the area to the dirty region, so a host can redraw just that rectangle.
 * The size functions read mode_, and both the pixel buffer and the dirty region take their size
 * from them, so the mode has to be set before either is resized.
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

Vga::Vga(ChangeCounters& changes) : changes_(changes), palette_(kDefaultPalette.begin(), kDefaultPalette.end()) {
    changes_.note(Change::Screen);
    setMode(VideoMode::Text80x25);
}

int Vga::width() const {
    switch (mode_) {
        case VideoMode::Graphics640x480: return 640;
        case VideoMode::Graphics320x200: return 320;
        case VideoMode::Text80x25:
        case VideoMode::Text40x25: return kTextColumns * kCellWidth;
        case VideoMode::Graphics320x200x256: return 640;
    }
    return 0;
}

int Vga::height() const {
    switch (mode_) {
        case VideoMode::Graphics640x480: return 480;
        case VideoMode::Graphics320x200: return 200;
        case VideoMode::Text80x25:
        case VideoMode::Text40x25: return kTextRows * kCellHeight;
        case VideoMode::Graphics320x200x256: return 480;
    }
    return 0;
}

void Vga::setMode(VideoMode mode) {
    // Set first, because width() and height() below depend on it. Text modes keep no pixels, while
    // 640 x 480 takes 307200 bytes.
    mode_ = mode;
    pixels_.assign(isTextMode(mode) ? 0 : static_cast<std::size_t>(width()) * height(), 0);
    dirty_.resize(width(), height());
    clear();
}

void Vga::clear() {
    std::fill(pixels_.begin(), pixels_.end(), 0);
    text_.fill(TextCell{});
    markWritten({0, 0, width(), height()});
}

void Vga::setCell(int row, int column, TextCell cell) {
    // The row stride follows the mode: row 2, column 5 is cell 165 with 80 columns and 85 with 40.
    // Nothing is clipped, so the caller must stay on the screen.
    text_[static_cast<std::size_t>(row * textColumns() + column)] = cell;
    markCell(row, column);
}

void Vga::markCell(int row, int column) {
    // 640 / 80 gives 8 dots and 640 / 40 gives 16, so a 40-column cell marks twice the width.
    const int cellWidth = width() / textColumns();
    markWritten({column * cellWidth, row * kCellHeight, cellWidth, kCellHeight});
}

void Vga::scrollText() {
    const auto columns = static_cast<std::ptrdiff_t>(textColumns());
    const auto end = text_.begin() + columns * kTextRows;
    // The ranges overlap, which std::copy allows because the destination begins before the source.
    // With 40 columns just the first 1000 cells take part.
    std::copy(text_.begin() + columns, end, text_.begin());
    std::fill(end - columns, end, TextCell{});
    markWritten({0, 0, width(), height()});
}

void Vga::setPalette(std::span<const Rgb> colours) {
    // The lengths are compared too, so going from 16 colours to 256 counts as a change.
    if (std::equal(colours.begin(), colours.end(), palette_.begin(), palette_.end())) return;
    palette_.assign(colours.begin(), colours.end());
    touch();
}

void Vga::setTextLook(const TextLook& look) {
    if (look == look_) return;
    const TextLook old = look_;
    look_ = look;
    // The new look is kept even in a graphics mode, where no cell needs redrawing.
    if (!isTextMode(mode_)) return;
    // This changes what attribute bit 7 means, for backgrounds as well as characters, so the whole
    // picture is marked.
    if (old.blinkAttribute != look.blinkAttribute) {
        touch();
        return;
    }
    if (look.blinkAttribute && old.blinkShown != look.blinkShown) {
        const std::span<const TextCell> shown = cells();
        for (std::size_t i = 0; i < shown.size(); ++i)
            if ((shown[i].attribute & 0x80) != 0)
                markCell(static_cast<int>(i) / textColumns(), static_cast<int>(i) % textColumns());
    }
    // The cursor may lie outside the text area, and markCell does no clipping of its own.
    const auto onScreen = [this](int row, int column) {
        return row >= 0 && row < kTextRows && column >= 0 && column < textColumns();
    };
    if (onScreen(old.cursorRow, old.cursorColumn)) markCell(old.cursorRow, old.cursorColumn);
    if (onScreen(look.cursorRow, look.cursorColumn)) markCell(look.cursorRow, look.cursorColumn);
}

Vga::Saved Vga::save() const { return Saved{mode_, pixels_, text_, palette_, look_}; }

void Vga::restore(const Saved& saved) {
    mode_ = saved.mode;
    pixels_ = saved.pixels;
    text_ = saved.text;
    palette_ = saved.palette;
    look_ = saved.look;
    // The dirty region must fit the restored mode before touch() marks the full frame in it.
    dirty_.resize(width(), height());
    touch();
}

}  // namespace machine
