// The one frame-to-pixels step: any part of a frame comes out as the same
// part of the whole, in the words it was given, and nothing is written
// outside the part asked for, however it cuts the text mode's cells.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "host/common/frame_pixels.h"
#include "machine/machine.h"

namespace {

using machine::PixelRect;
using machine::VideoMode;

// Colour i as the word 0x100 + i, so that a wrong entry shows as itself.
host::PaletteWords numberedWords() {
    host::PaletteWords words{};
    for (std::size_t i = 0; i < words.size(); ++i) words[i] = static_cast<std::uint32_t>(0x100 + i);
    return words;
}

std::vector<std::uint32_t> whole(const machine::Frame& frame) {
    std::vector<std::uint32_t> out(static_cast<std::size_t>(frame.width) * static_cast<std::size_t>(frame.height));
    host::writeFramePixels(frame, {0, 0, frame.width, frame.height}, numberedWords(), out.data(),
                           static_cast<std::size_t>(frame.width));
    return out;
}

// The part `area` into a buffer with a margin of `margin` words around it,
// compared word by word with the whole; the margin keeps its marker.
void expectPartOfWhole(const machine::Frame& frame, const PixelRect& area, const std::string& what) {
    constexpr std::uint32_t kMarker = 0xDEADBEEF;
    constexpr int margin = 9;
    const std::vector<std::uint32_t> all = whole(frame);
    const auto stride = static_cast<std::size_t>(area.width + 2 * margin);
    std::vector<std::uint32_t> part(stride * static_cast<std::size_t>(area.height + 2 * margin), kMarker);
    host::writeFramePixels(frame, area, numberedWords(), &part[static_cast<std::size_t>(margin) * stride + margin],
                           stride);
    int wrong = 0;
    for (int y = -margin; y < area.height + margin; ++y) {
        for (int x = -margin; x < area.width + margin; ++x) {
            const std::uint32_t got =
                part[static_cast<std::size_t>(y + margin) * stride + static_cast<std::size_t>(x + margin)];
            const bool inside = x >= 0 && y >= 0 && x < area.width && y < area.height;
            const std::uint32_t want =
                inside ? all[static_cast<std::size_t>(area.top + y) * static_cast<std::size_t>(frame.width) +
                             static_cast<std::size_t>(area.left + x)]
                       : kMarker;
            if (got != want && ++wrong <= 3)
                ADD_FAILURE() << what << ": (" << x << ", " << y << ") of the part is " << std::hex << got << ", not "
                              << want;
        }
    }
    EXPECT_EQ(wrong, 0) << what;
}

TEST(FramePixelsTest, APartIsThatPartOfTheWholeAndNothingBeyondIt) {
    machine::Machine m;
    machine::Vga& vga = m.vga;
    // Text: cells whose glyphs and colours differ, cut in every way.
    for (int row = 0; row < 25; ++row)
        for (int column = 0; column < 80; ++column)
            vga.setCell(row, column, {static_cast<std::uint8_t>('A' + (row + column) % 26),
                                      static_cast<std::uint8_t>((row * 7 + column) & 0xFF)});
    struct Case {
        const char* what;
        PixelRect area;
    };
    for (const Case& c : {Case{"text, whole cells", {8, 16, 24, 32}}, Case{"text, cells cut on every side", {3, 5, 13, 21}},
                          Case{"text, inside one cell", {10, 20, 3, 4}}, Case{"text, the last dot", {639, 399, 1, 1}}})
        expectPartOfWhole(m.frame(), c.area, c.what);
    // 40 columns of 16-dot cells, the cursor over one of them and blinking
    // characters in their hidden phase.
    vga.setMode(VideoMode::Text40x25);
    for (int row = 0; row < 25; ++row)
        for (int column = 0; column < 40; ++column)
            vga.setCell(row, column, {static_cast<std::uint8_t>('a' + (row + column) % 26),
                                      static_cast<std::uint8_t>((row * 11 + column * 3) & 0xFF)});
    machine::TextLook look;
    look.blinkAttribute = true;
    look.blinkShown = false;
    look.cursorShown = true;
    look.cursorRow = 1;
    look.cursorColumn = 1;
    look.cursorFirstLine = 3;
    look.cursorLastLine = 9;
    vga.setTextLook(look);
    for (const Case& c : {Case{"40 columns, cells cut on every side", {5, 5, 40, 30}},
                          Case{"40 columns, half a cell with the cursor", {24, 20, 8, 8}},
                          Case{"40 columns, the last dot", {639, 399, 1, 1}}})
        expectPartOfWhole(m.frame(), c.area, c.what);
    for (const VideoMode mode : {VideoMode::Graphics640x480, VideoMode::Graphics320x200, VideoMode::Graphics320x200x256}) {
        vga.setMode(mode);
        for (int y = 0; y < vga.height(); ++y)
            for (int x = 0; x < vga.width(); ++x) vga.setPixel(x, y, static_cast<std::uint8_t>((x * 3 + y * 5) & 0xFF));
        expectPartOfWhole(m.frame(), {17, 11, 50, 30}, "graphics, a part");
        expectPartOfWhole(m.frame(), {vga.width() - 1, 0, 1, vga.height()}, "graphics, the last column");
    }
}

TEST(FramePixelsTest, WholeFramesUseThePaletteAndTheCharacterSet) {
    machine::Machine m;
    machine::Vga& vga = m.vga;
    // Bit 7 of the attribute is a bright background, not blinking.
    vga.setCell(1, 2, {'A', 0xC1});
    const machine::Frame frame = m.frame();
    const std::vector<std::uint32_t> text = whole(frame);
    int set = 0, clear = 0;
    for (int line = 0; line < 16; ++line) {
        const std::uint8_t bits = frame.characterSet[std::size_t{'A'} * 16 + static_cast<std::size_t>(line)];
        for (int dot = 0; dot < 8; ++dot) {
            const bool on = (bits & (0x80 >> dot)) != 0;
            (on ? set : clear)++;
            EXPECT_EQ(text[static_cast<std::size_t>(16 + line) * 640 + static_cast<std::size_t>(16 + dot)],
                      on ? 0x101u : 0x10Cu)
                << "line " << line << ", dot " << dot;
        }
    }
    EXPECT_GT(set, 0);
    EXPECT_GT(clear, 0);
    vga.setMode(VideoMode::Graphics640x480);
    vga.setPixel(5, 7, 0x1E);  // the palette index is the low four bits
    const std::vector<std::uint32_t> graphics = whole(m.frame());
    EXPECT_EQ(graphics[7 * 640 + 5], 0x10Eu);
    EXPECT_EQ(graphics[0], 0x100u);
    vga.setMode(VideoMode::Graphics320x200x256);
    vga.setPixel(5, 7, 0x1E);  // all 256 entries
    EXPECT_EQ(whole(m.frame())[7 * 640 + 5], 0x11Eu);
}

// 40 columns: each glyph dot two pixels wide; the cursor's lines solid in
// the foreground; a blinking character gone in the hidden phase, its
// background from attribute bits 4-6 alone.
TEST(FramePixelsTest, FortyColumnsTheCursorAndTheBlink) {
    machine::Machine m;
    machine::Vga& vga = m.vga;
    vga.setMode(VideoMode::Text40x25);
    vga.setCell(0, 1, {'A', 0x1E});
    vga.setCell(0, 2, {'B', 0xCF});
    machine::TextLook look;
    look.blinkAttribute = true;
    look.blinkShown = false;
    look.cursorShown = true;
    look.cursorRow = 0;
    look.cursorColumn = 1;
    look.cursorFirstLine = 14;
    look.cursorLastLine = 15;
    vga.setTextLook(look);
    const machine::Frame frame = m.frame();
    ASSERT_EQ(frame.columns, 40);
    const std::vector<std::uint32_t> out = whole(frame);
    for (int line = 0; line < 16; ++line) {
        const std::uint8_t bits = frame.characterSet[std::size_t{'A'} * 16 + static_cast<std::size_t>(line)];
        for (int dot = 0; dot < 16; ++dot) {
            const bool on = line >= 14 || (bits & (0x80 >> (dot / 2))) != 0;
            EXPECT_EQ(out[static_cast<std::size_t>(line) * 640 + 16 + static_cast<std::size_t>(dot)], on ? 0x10Eu : 0x101u)
                << "line " << line << ", dot " << dot;
            EXPECT_EQ(out[static_cast<std::size_t>(line) * 640 + 32 + static_cast<std::size_t>(dot)], 0x104u)
                << "the blinking cell, line " << line << ", dot " << dot;
        }
    }
}

TEST(FramePixelsTest, RgbaWordsHoldRedGreenBlueAndOpaqueInMemoryOrder) {
    const std::uint32_t word = host::rgbaWord({0x12, 0x34, 0x56});
    std::uint8_t bytes[4];
    std::memcpy(bytes, &word, sizeof bytes);
    EXPECT_EQ(bytes[0], 0x12);
    EXPECT_EQ(bytes[1], 0x34);
    EXPECT_EQ(bytes[2], 0x56);
    EXPECT_EQ(bytes[3], 0xFF);
    const host::PaletteWords words = host::rgbaWords(machine::kDefaultPalette);
    for (std::size_t i = 0; i < machine::kDefaultPalette.size(); ++i)
        EXPECT_EQ(words[i], host::rgbaWord(machine::kDefaultPalette[i]));
}

}  // namespace
