// The machine's frame as a monitor shows it: palette colours in the graphics
// modes, character cells in the text mode, and the pointer drawn over a copy.
#include <gtest/gtest.h>

#include "host/common/screen_render.h"
#include "machine/machine.h"

namespace {

using machine::Rgb;
using machine::VideoMode;

machine::PointerView arrowAt(int x, int y) { return {true, x, y, &machine::kArrowPointer}; }

Rgb pixelOf(const host::RgbImage& image, int x, int y) {
    // Rows follow each other from the top without padding, three bytes to a pixel: in an image 320
    // wide, (2, 1) starts at byte (320 + 2) * 3 = 966. The coordinates must lie inside the image.
    const std::uint8_t* p = &image.rgb[(static_cast<std::size_t>(y) * image.width + x) * 3];
    return {p[0], p[1], p[2]};
}

void expectColour(const host::RgbImage& image, int x, int y, int paletteIndex) {
    Rgb got = pixelOf(image, x, y);
    // The comparison is with the default palette, so it holds only while a test leaves the
    // machine's palette alone.
    Rgb want = machine::kDefaultPalette[paletteIndex];
    EXPECT_TRUE(got.r == want.r && got.g == want.g && got.b == want.b)
        << "pixel (" << x << ", " << y << ") is not colour " << paletteIndex;
}

TEST(ScreenRenderTest, GraphicsPixelsShowTheirPaletteColour) {
    struct Case {
        VideoMode mode;
        int width, height;
    };
    for (Case c : {Case{VideoMode::Graphics640x480, 640, 480}, Case{VideoMode::Graphics320x200, 320, 200}}) {
        machine::Machine m;
        machine::Vga& vga = m.vga;
        vga.setMode(c.mode);
        for (int colour = 0; colour < 16; ++colour) vga.setPixel(colour, 0, static_cast<std::uint8_t>(colour));
        // The far corner shows that both dimensions and the row length are right; a wrong row
        // length would put this pixel elsewhere.
        vga.setPixel(c.width - 1, c.height - 1, 9);
        host::RgbImage image = host::renderScreen(m.frame());
        ASSERT_EQ(image.width, c.width);
        ASSERT_EQ(image.height, c.height);
        ASSERT_EQ(image.rgb.size(), static_cast<std::size_t>(c.width) * c.height * 3);
        for (int colour = 0; colour < 16; ++colour) expectColour(image, colour, 0, colour);
        expectColour(image, c.width - 1, c.height - 1, 9);
        expectColour(image, 20, 1, 0);
    }
}

TEST(ScreenRenderTest, TextCellsShowGlyphInForegroundOnBackground) {
    machine::Machine m;
    machine::Vga& vga = m.vga;
    // The cells below are set without choosing a mode first, which relies on a new machine
    // starting in text mode.
    ASSERT_EQ(vga.mode(), VideoMode::Text80x25);
    // Bit 7 of the attribute is a bright background, not blinking.
    vga.setCell(2, 3, {'A', 0xC1});
    // This is the last cell of the screen, so its glyph must reach pixel (639, 399).
    vga.setCell(24, 79, {'g', 0x4E});
    host::RgbImage image = host::renderScreen(m.frame());
    ASSERT_EQ(image.width, 640);
    ASSERT_EQ(image.height, 400);

    struct Cell {
        int row, column;
        std::uint8_t character;
        int foreground, background;
    };
    // The low four bits of the attribute are the foreground and the high four the background: 0xC1
    // gives 1 on 12 and 0x4E gives 14 on 4. The third cell is never written and must show a blank
    // in 7 on 0.
    for (Cell cell : {Cell{2, 3, 'A', 1, 12}, Cell{24, 79, 'g', 14, 4}, Cell{0, 0, ' ', 7, 0}}) {
        int set = 0;
        for (int line = 0; line < 16; ++line) {
            // A glyph is 16 bytes, one for each line from the top, with the leftmost dot in the
            // highest bit. 'A' is character 65, so its glyph starts at byte 1040.
            std::uint8_t bits = machine::kCharacterSet[cell.character * 16 + line];
            for (int dot = 0; dot < 8; ++dot) {
                bool on = (bits & (0x80 >> dot)) != 0;
                set += on;
                expectColour(image, cell.column * 8 + dot, cell.row * 16 + line,
                             on ? cell.foreground : cell.background);
            }
        }
        // An empty glyph would pass the colour checks as plain background, so a visible character
        // must have at least one dot set.
        if (cell.character != ' ') {
            EXPECT_GT(set, 0) << "the glyph of '" << cell.character << "' is empty";
        }
    }
}

// A screen of colour 1, so the pointer's black and white both stand out.
host::RgbImage blueImage(int width, int height) {
    host::RgbImage image{width, height, {}};
    for (int i = 0; i < width * height; ++i) image.rgb.insert(image.rgb.end(), {0x00, 0x00, 0xAA});
    return image;
}

TEST(ScreenRenderTest, PointerTipSitsAtTheScaledPosition) {
    struct Case {
        int width, height, mouseX, mouseY, tipX, tipY;
    };
    const Case cases[] = {
        {640, 480, 100, 200, 100, 200},
        {320, 200, 100, 200, 50, 100},
        {640, 400, 100, 240, 100, 200},
    };
    // The offsets from the tip are the same for the three image sizes: the position is scaled, the
    // arrow itself is not.
    for (const Case& c : cases) {
        host::RgbImage image = blueImage(c.width, c.height);
        host::drawPointer(image, arrowAt(c.mouseX, c.mouseY));
        expectColour(image, c.tipX, c.tipY, 0);          // the tip is edge
        expectColour(image, c.tipX + 1, c.tipY + 3, 15);  // the body is white
        expectColour(image, c.tipX - 1, c.tipY, 1);      // nothing left of the tip
        expectColour(image, c.tipX, c.tipY - 1, 1);      // nor above it
        expectColour(image, c.tipX + 11, c.tipY + 1, 1);  // the arrow narrows to its tip
    }
}

TEST(ScreenRenderTest, PointerIsClippedAtTheCorner) {
    host::RgbImage image = blueImage(640, 480);
    // With the tip on the last pixel, the rest of the arrow lies outside. Drawn without clipping,
    // it would run past the end of the image data.
    host::drawPointer(image, arrowAt(639, 479));
    expectColour(image, 639, 479, 0);
    int changed = 0;
    // Looking at blue alone is enough, because the arrow's black has 0x00 there and its white
    // 0xFF, both different from 0xAA.
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) changed += pixelOf(image, x, y).b != 0xAA;
    EXPECT_EQ(changed, 1);

    host::RgbImage edge = blueImage(640, 480);
    // Four columns and ten rows remain from this tip, so the arrow is cut on the right and at the
    // bottom while the part inside must still be drawn.
    host::drawPointer(edge, arrowAt(636, 470));
    expectColour(edge, 636, 470, 0);
    expectColour(edge, 637, 473, 15);
    expectColour(edge, 636, 479, 0);  // the left edge runs on to the bottom row
}

}  // namespace
