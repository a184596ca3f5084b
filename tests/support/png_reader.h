#pragma once
// Reads back the PNG files our writer makes (8-bit RGB, not interlaced), for
// tests that check screenshots pixel by pixel.
#include <filesystem>
#include <initializer_list>
#include <optional>

#include "host/common/screen_render.h"

namespace test {

// The picture, or nullopt when the file is missing or not such a PNG.
std::optional<host::RgbImage> readPng(const std::filesystem::path& path);

// The default VGA palette colour of the pixel at (x, y), -1 when its colour
// is none of the palette's.
int paletteIndexAt(const host::RgbImage& image, int x, int y);

// One pixel of a layout and the palette colour it must have.
struct Pixel {
    int x, y, colour;
    const char* what;
};

// Fails the running test once for each pixel of `pixels` of another colour.
void expectPixels(const host::RgbImage& image, std::initializer_list<Pixel> pixels);

}  // namespace test
