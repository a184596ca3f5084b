/*
 * Turns a machine frame into RGB bytes and can draw the mouse pointer over the result.
 * renderScreen picks the text or the graphics path by the frame's mode; both start from a black
 * image and set its pixels through putPixel. drawPointer works afterwards on such an image and
 * tells the mode from its size alone.
 */
#include "host/common/screen_render.h"

#include "host/common/shown_pointer.h"

namespace host {

namespace {

using machine::Frame;
using machine::PointerDot;
using machine::PointerShape;
using machine::Rgb;
using machine::Vga;
using machine::VideoMode;

constexpr int kCellWidth = 8;
constexpr int kCellHeight = 16;

// Does no bounds check: x and y must lie inside the image, which is why drawPointer clips before
// calling it.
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

// Only the low four bits of a pixel select its colour, so the palette index stays within 0 to 15.
RgbImage renderGraphics(const Frame& frame) {
    RgbImage image = blankImage(frame.width, frame.height);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            putPixel(image, x, y, frame.palette[frame.pixels[static_cast<std::size_t>(y) * image.width + x] & 0x0F]);
    return image;
}

// Attribute bits 0-3 are the foreground, 4-7 the background; bit 7 gives the
// bright backgrounds rather than blinking, as with blinking switched off.
RgbImage renderText(const Frame& frame) {
    RgbImage image = blankImage(Vga::kTextColumns * kCellWidth, Vga::kTextRows * kCellHeight);
    for (int row = 0; row < Vga::kTextRows; ++row) {
        for (int column = 0; column < Vga::kTextColumns; ++column) {
            const Vga::TextCell& cell = frame.cells[static_cast<std::size_t>(row * Vga::kTextColumns + column)];
            Rgb foreground = frame.palette[cell.attribute & 0x0F];
            // Attribute 0x9F, for example, gives foreground 15 and background 9.
            Rgb background = frame.palette[cell.attribute >> 4];
            for (int line = 0; line < kCellHeight; ++line) {
                std::uint8_t bits = frame.characterSet[static_cast<std::size_t>(cell.character * kCellHeight + line)];
                for (int dot = 0; dot < kCellWidth; ++dot) {
                    // The highest bit is the leftmost dot: dot 0 tests 0x80, dot 7 tests 0x01.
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

RgbImage renderScreen(const Frame& frame) {
    if (frame.mode == VideoMode::Text80x25) return renderText(frame);
    return renderGraphics(frame);
}

void drawPointer(RgbImage& image, const machine::PointerView& pointer) {
    // The driver counts in 640 x 480 whatever the mode; a monitor stretches
    // the other modes over the same area.
    int tipX = pointer.x;
    int tipY = pointer.y;
    if (image.width == 320) {
        tipX = pointer.x / 2;
        tipY = pointer.y / 2;
    } else if (image.height == 400) {
        // Multiplied before dividing, as 400 / 480 alone would be 0 in integers; y 479 becomes
        // 399, the last row.
        tipY = pointer.y * 400 / 480;
    }
    const machine::PointerShape& shape = *pointer.shape;
    for (int row = 0; row < machine::PointerShape::kHeight; ++row) {
        int y = tipY + row;
        if (y < 0 || y >= image.height) continue;
        for (int column = 0; column < PointerShape::kWidth; ++column) {
            int x = tipX + column;
            const PointerDot dot = shape.dot(column, row);
            // Clear dots leave the screen's own pixel showing.
            if (x < 0 || x >= image.width || dot == PointerDot::Clear) continue;
            putPixel(image, x, y, dot == PointerDot::Edge ? kPointerEdge : kPointerBody);
        }
    }
}

}  // namespace host
