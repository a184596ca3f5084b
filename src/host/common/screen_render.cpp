#include "host/common/screen_render.h"

#include "host/common/pointer_shape.h"

namespace host {

namespace {

using machine::Rgb;
using machine::Vga;
using machine::VideoMode;

constexpr int kCellWidth = 8;
constexpr int kCellHeight = 16;

void putPixel(RgbImage& image, int x, int y, Rgb colour) {
    std::uint8_t* p = &image.rgb[(static_cast<std::size_t>(y) * image.width + x) * 3];
    p[0] = colour.r;
    p[1] = colour.g;
    p[2] = colour.b;
}

RgbImage blankImage(int width, int height) {
    RgbImage image;
    image.width = width;
    image.height = height;
    image.rgb.assign(static_cast<std::size_t>(width) * height * 3, 0);
    return image;
}

RgbImage renderGraphics(const Vga& vga) {
    RgbImage image = blankImage(vga.width(), vga.height());
    const std::vector<std::uint8_t>& pixels = vga.pixels();
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            putPixel(image, x, y,
                     machine::kDefaultPalette[pixels[static_cast<std::size_t>(y) * image.width + x] & 0x0F]);
    return image;
}

// Attribute bits 0-3 are the foreground, 4-7 the background; bit 7 gives the
// bright backgrounds rather than blinking, as with blinking switched off.
RgbImage renderText(const Vga& vga) {
    RgbImage image = blankImage(Vga::kTextColumns * kCellWidth, Vga::kTextRows * kCellHeight);
    for (int row = 0; row < Vga::kTextRows; ++row) {
        for (int column = 0; column < Vga::kTextColumns; ++column) {
            const Vga::TextCell& cell = vga.cell(row, column);
            Rgb foreground = machine::kDefaultPalette[cell.attribute & 0x0F];
            Rgb background = machine::kDefaultPalette[cell.attribute >> 4];
            for (int line = 0; line < kCellHeight; ++line) {
                std::uint8_t bits = machine::kCharacterSet[cell.character * kCellHeight + line];
                for (int dot = 0; dot < kCellWidth; ++dot) {
                    bool set = (bits & (0x80 >> dot)) != 0;
                    putPixel(image, column * kCellWidth + dot, row * kCellHeight + line,
                             set ? foreground : background);
                }
            }
        }
    }
    return image;
}

}  // namespace

RgbImage renderScreen(const Vga& vga) {
    if (vga.mode() == VideoMode::Text80x25) return renderText(vga);
    return renderGraphics(vga);
}

void drawPointer(RgbImage& image, int mouseX, int mouseY) {
    // The driver counts in 640 x 480 whatever the mode; a monitor stretches
    // the other modes over the same area.
    int tipX = mouseX;
    int tipY = mouseY;
    if (image.width == 320) {
        tipX = mouseX / 2;
        tipY = mouseY / 2;
    } else if (image.height == 400) {
        tipY = mouseY * 400 / 480;
    }
    for (int row = 0; row < kPointerHeight; ++row) {
        int y = tipY + row;
        if (y < 0 || y >= image.height) continue;
        for (int column = 0; column < kPointerWidth; ++column) {
            int x = tipX + column;
            const PointerDot dot = pointerDot(column, row);
            if (x < 0 || x >= image.width || dot == PointerDot::Clear) continue;
            putPixel(image, x, y, dot == PointerDot::Edge ? kPointerEdge : kPointerBody);
        }
    }
}

}  // namespace host
