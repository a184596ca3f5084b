/*
 * A frame becomes an image in two steps: the shared pixel step fills a buffer of 32-bit words, and
 * the words are then narrowed to three bytes a pixel. The pointer is a separate, later step over
 * an image already rendered, so a caller can leave it out. Pixel writes carry no bounds check of
 * their own, so an image's byte vector must match its width and height.
 */
#include "host/common/screen_render.h"

#include <cstring>

#include "host/common/frame_pixels.h"
#include "host/common/shown_pointer.h"

namespace host {

namespace {

using machine::Frame;
using machine::PointerDot;
using machine::PointerShape;
using machine::Rgb;

// The caller clips x and y first. In an image 320 wide, x 10 on row 2 starts at byte (2 * 320 +
// 10) * 3 = 1950.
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

}  // namespace

// Through the words of the one frame-to-pixels step, each then cut to its
// first three bytes.
RgbImage renderScreen(const Frame& frame) {
    RgbImage image = blankImage(frame.width, frame.height);
    std::vector<std::uint32_t> words(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height));
    writeFramePixels(frame, {0, 0, image.width, image.height}, rgbaWords(frame.palette), words.data(),
                     static_cast<std::size_t>(image.width));
    std::uint8_t* out = image.rgb.data();
    for (const std::uint32_t word : words) {
        std::uint8_t bytes[4];
        std::memcpy(bytes, &word, sizeof bytes);
        *out++ = bytes[0];
        *out++ = bytes[1];
        *out++ = bytes[2];
    }
    return image;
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
        // Multiplying before the division keeps the precision: y 479 gives 399, the last row.
        tipY = pointer.y * 400 / 480;
    }
    const machine::PointerShape& shape = *pointer.shape;
    for (int row = 0; row < machine::PointerShape::kHeight; ++row) {
        int y = tipY + row;
        // The tip may lie close to an edge, so the part of the shape that hangs over is skipped
        // dot by dot.
        if (y < 0 || y >= image.height) continue;
        for (int column = 0; column < PointerShape::kWidth; ++column) {
            int x = tipX + column;
            const PointerDot dot = shape.dot(column, row);
            if (x < 0 || x >= image.width || dot == PointerDot::Clear) continue;
            putPixel(image, x, y, dot == PointerDot::Edge ? kPointerEdge : kPointerBody);
        }
    }
}

}  // namespace host
