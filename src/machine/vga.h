#pragma once
// The display adapter: one byte per pixel (palette index) for the 640 x 480
// 16-colour mode, 320 x 200 for the 4-colour mode, and an 80 x 25 buffer of
// character and attribute for the text mode. The palette is the default VGA
// palette; nothing in the shell changes it.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "machine/change_counters.h"
#include "machine/dirty_region.h"

namespace machine {

enum class VideoMode { Text80x25, Graphics640x480, Graphics320x200 };

struct Rgb {
    std::uint8_t r, g, b;
};

// The default VGA palette of the 16-colour modes.
extern const std::array<Rgb, 16> kDefaultPalette;

// The built-in 8 x 16 character set, code page 437: 16 bytes per character,
// top row first, bit 7 the leftmost pixel.
extern const std::array<std::uint8_t, 256 * 16> kCharacterSet;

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

    int width() const;
    int height() const;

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
    const TextCell& cell(int row, int column) const { return text_[row * kTextColumns + column]; }
    std::span<const TextCell> cells() const { return text_; }
    void setCell(int row, int column, TextCell cell);
    // Moves the text rows up by one and blanks the bottom row.
    void scrollText();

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
    DirtyRegion dirty_;
};

}  // namespace machine
