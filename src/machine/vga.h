#pragma once
// The display adapter's picture: one byte per pixel (palette index) for the
// 640 x 480 16-colour mode, 320 x 200 for the 4-colour mode, and a buffer of
// character and attribute cells for the text modes. The shell keeps the
// default palette; a DOS program's display (vga_program_display.h) adds the
// 256-colour mode (kept doubled and centred in a 640 x 480 picture), the
// 40-column text mode, a palette from its DAC, blinking and the cursor.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "machine/change_counters.h"
#include "machine/dirty_region.h"

namespace machine {

enum class VideoMode { Text80x25, Graphics640x480, Graphics320x200, Text40x25, Graphics320x200x256 };

constexpr bool isTextMode(VideoMode mode) { return mode == VideoMode::Text80x25 || mode == VideoMode::Text40x25; }

struct Rgb {
    std::uint8_t r, g, b;
    bool operator==(const Rgb&) const = default;
};

// The default VGA palette of the 16-colour modes.
extern const std::array<Rgb, 16> kDefaultPalette;

// The built-in 8 x 16 character set, code page 437: 16 bytes per character,
// top row first, bit 7 the leftmost pixel.
extern const std::array<std::uint8_t, 256 * 16> kCharacterSet;

// How the text modes look beyond their cells. The shell's text mode shows
// attribute bit 7 as a bright background and no cursor.
struct TextLook {
    // Attribute bit 7 blinks the character (the background then has 8
    // colours) rather than brightening the background.
    bool blinkAttribute = false;
    // The blink's phase: blinking characters are shown now.
    bool blinkShown = true;
    // The hardware cursor: lines firstLine to lastLine of its cell, in the
    // foreground colour, while shown (its own blink included).
    bool cursorShown = false;
    int cursorRow = 0;
    int cursorColumn = 0;
    int cursorFirstLine = 14;
    int cursorLastLine = 15;
    bool operator==(const TextLook&) const = default;
};

class Vga {
public:
    static constexpr int kTextColumns = 80;
    static constexpr int kTextRows = 25;
    static constexpr int kCellWidth = 8;
    static constexpr int kCellHeight = 16;

    explicit Vga(ChangeCounters& changes);

    VideoMode mode() const { return mode_; }
    // Switches and clears: pixels to 0, text cells to blanks in grey on black.
    void setMode(VideoMode mode);
    void clear();

    // The picture's size: 640 x 400 in both text modes (40-column cells
    // drawn 16 dots wide), 640 x 480 in the 256-colour mode.
    int width() const;
    int height() const;
    int textColumns() const { return mode_ == VideoMode::Text40x25 ? 40 : kTextColumns; }

    std::uint8_t pixel(int x, int y) const { return pixels_[static_cast<std::size_t>(y) * width() + x]; }
    // Writes one pixel; coordinates must be on the screen.
    void setPixel(int x, int y, std::uint8_t colour) {
        std::uint8_t& p = pixels_[static_cast<std::size_t>(y) * width() + x];
        if (p != colour) {
            p = colour;
            changes_.note(Change::Screen);
            dirty_.add(x, y);
        }
    }
    const std::vector<std::uint8_t>& pixels() const { return pixels_; }
    // The whole frame, all of it taken as changed.
    std::vector<std::uint8_t>& pixelsForWriting() {
        markWritten({0, 0, width(), height()});
        return pixels_;
    }
    // The frame for a writer that then says which part it wrote.
    std::uint8_t* writablePixels() { return pixels_.data(); }
    void markWritten(const PixelRect& area) {
        changes_.note(Change::Screen);
        dirty_.add(area);
    }

    struct TextCell {
        std::uint8_t character = ' ';
        std::uint8_t attribute = 0x07;
    };
    const TextCell& cell(int row, int column) const { return text_[row * textColumns() + column]; }
    // The mode's cells, rows top to bottom.
    std::span<const TextCell> cells() const {
        return std::span<const TextCell>(text_).first(static_cast<std::size_t>(textColumns() * kTextRows));
    }
    void setCell(int row, int column, TextCell cell);
    // Moves the text rows up by one and blanks the bottom row.
    void scrollText();

    // 16 colours, or 256 in the 256-colour mode; the default palette
    // until a program sets another.
    std::span<const Rgb> palette() const { return palette_; }
    void setPalette(std::span<const Rgb> colours);
    const TextLook& textLook() const { return look_; }
    // Marks the cells whose look changed (the cursor's old and new cell, or
    // every blinking cell) as written.
    void setTextLook(const TextLook& look);

    // All the picture shows, to give back after a program changed it.
    struct Saved {
        VideoMode mode = VideoMode::Text80x25;
        std::vector<std::uint8_t> pixels;
        std::array<TextCell, kTextColumns * kTextRows> text{};
        std::vector<Rgb> palette;
        TextLook look;
    };
    Saved save() const;
    void restore(const Saved& saved);

    // Every visible change counts as Change::Screen; hosts present a frame
    // when the count moved.
    void touch() { markWritten({0, 0, width(), height()}); }

    // What changed since the host last cleared it, in the pixels of the
    // picture the mode gives (the text mode in its 8 x 16 cells).
    const DirtyRegion& dirty() const { return dirty_; }
    void clearDirty() { dirty_.clear(); }

private:
    ChangeCounters& changes_;
    VideoMode mode_ = VideoMode::Text80x25;
    std::vector<std::uint8_t> pixels_;
    std::array<TextCell, kTextColumns * kTextRows> text_{};
    std::vector<Rgb> palette_;
    TextLook look_;
    DirtyRegion dirty_;

    void markCell(int row, int column);
};

}  // namespace machine
