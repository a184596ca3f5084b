#pragma once
// One glyph as a .qbf font holds it: pixel columns from left to right, each
// column stripCount 16-bit strips, top strip first, bit 15 the top pixel.
#include <cstdint>
#include <vector>

namespace fontmaker {

struct Glyph {
    int columnCount = 0;
    std::vector<std::uint16_t> strips;  // columnCount x stripCount, column after column
};

}  // namespace fontmaker
