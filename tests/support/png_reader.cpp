/*
 * Decodes a PNG file into RGB pixels and checks chosen pixels against the default palette. readPng
 * walks the chunks, gathers the compressed data, inflates it in one go and then undoes the row
 * filters; a failed check gives nullopt, not a partial image. paletteIndexAt turns a decoded pixel
 * back into a colour number, which expectPixels compares with the expected one.
 */
#include "support/png_reader.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "machine/vga.h"

namespace test {

namespace {

std::uint32_t bigEndian32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
           static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}

// Picks the neighbour closest to a + b - c; ties go to a, then b. With a = 10, b = 20, c = 15 the
// estimate is 15, the distances are 5, 5 and 0, and c is returned.
int paeth(int a, int b, int c) {
    int p = a + b - c;
    int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return a;
    return pb <= pc ? b : c;
}

}  // namespace

std::optional<host::RgbImage> readPng(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    static const std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (file.size() < 8 || std::memcmp(file.data(), kSignature, 8) != 0) return std::nullopt;

    host::RgbImage image;
    std::vector<std::uint8_t> packed;
    bool sawEnd = false;
    // A chunk takes 12 bytes besides its data: length, type and checksum, 4 each.
    for (std::size_t at = 8; at + 12 <= file.size() && !sawEnd;) {
        std::uint32_t length = bigEndian32(&file[at]);
        if (at + 12 + length > file.size()) return std::nullopt;
        std::string type(reinterpret_cast<const char*>(&file[at + 4]), 4);
        const std::uint8_t* data = &file[at + 8];
        // The checksum covers the type and the data but not the length field, hence length + 4.
        uLong crc = crc32(crc32(0L, Z_NULL, 0), &file[at + 4], length + 4);
        if (crc != bigEndian32(data + length)) return std::nullopt;
        if (type == "IHDR") {
            // Only 8-bit RGB without interlacing passes, which is what the 3 bytes a pixel below
            // rely on.
            if (length != 13 || data[8] != 8 || data[9] != 2 || data[12] != 0) return std::nullopt;
            image.width = static_cast<int>(bigEndian32(data));
            image.height = static_cast<int>(bigEndian32(data + 4));
        } else if (type == "IDAT") {
            // Image data may be split over several chunks that form one compressed stream, so it
            // is joined before inflating.
            packed.insert(packed.end(), data, data + length);
        } else if (type == "IEND") {
            sawEnd = true;
        }
        at += 12 + length;
    }
    if (!sawEnd || image.width <= 0 || image.height <= 0) return std::nullopt;

    const std::size_t rowBytes = static_cast<std::size_t>(image.width) * 3;
    // Each row has a filter byte before its pixels: 2 by 3 pixels need (6 + 1) * 3 = 21 bytes.
    std::vector<std::uint8_t> raw((rowBytes + 1) * image.height);
    uLongf rawSize = static_cast<uLongf>(raw.size());
    // A stream that ends early can still inflate without error, so the size it wrote is compared
    // too.
    if (uncompress(raw.data(), &rawSize, packed.data(), static_cast<uLong>(packed.size())) != Z_OK ||
        rawSize != raw.size())
        return std::nullopt;

    image.rgb.assign(rowBytes * image.height, 0);
    for (int y = 0; y < image.height; ++y) {
        const std::uint8_t* line = &raw[(rowBytes + 1) * y];
        std::uint8_t filter = line[0];
        std::uint8_t* out = &image.rgb[rowBytes * y];
        // Points into the decoded output, so rows must be undone from top to bottom.
        const std::uint8_t* up = y > 0 ? out - rowBytes : nullptr;
        for (std::size_t i = 0; i < rowBytes; ++i) {
            int a = i >= 3 ? out[i - 3] : 0;
            int b = up ? up[i] : 0;
            int c = up && i >= 3 ? up[i - 3] : 0;
            int predicted = 0;
            switch (filter) {
                case 0: predicted = 0; break;
                case 1: predicted = a; break;
                case 2: predicted = b; break;
                case 3: predicted = (a + b) / 2; break;
                case 4: predicted = paeth(a, b, c); break;
                default: return std::nullopt;
            }
            // The sum wraps at 256: 200 + 100 gives 44.
            out[i] = static_cast<std::uint8_t>(line[1 + i] + predicted);
        }
    }
    return image;
}

// Gives the lowest matching index, or -1 for a colour outside the palette; x and y must lie inside
// the image.
int paletteIndexAt(const host::RgbImage& image, int x, int y) {
    const std::uint8_t* p = &image.rgb[(static_cast<std::size_t>(y) * image.width + x) * 3];
    for (int i = 0; i < 16; ++i) {
        const machine::Rgb& colour = machine::kDefaultPalette[i];
        if (colour.r == p[0] && colour.g == p[1] && colour.b == p[2]) return i;
    }
    return -1;
}

void expectPixels(const host::RgbImage& image, std::initializer_list<Pixel> pixels) {
    for (const Pixel& p : pixels)
        EXPECT_EQ(paletteIndexAt(image, p.x, p.y), p.colour) << p.what << " at " << p.x << "," << p.y;
}

}  // namespace test
