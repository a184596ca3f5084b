#pragma once
// One character of an 8 x 16 character set: 16 rows, top row first, bit 7 of
// each row the leftmost pixel.
#include <array>
#include <cstdint>

namespace charset {

constexpr int kCellWidth = 8;
constexpr int kCellHeight = 16;

using Cell = std::array<std::uint8_t, kCellHeight>;

inline bool hasInk(const Cell& cell, int x, int y) {
    return (cell[y] >> (kCellWidth - 1 - x)) & 1;
}

inline void setInk(Cell& cell, int x, int y) {
    cell[y] = static_cast<std::uint8_t>(cell[y] | (1u << (kCellWidth - 1 - x)));
}

}  // namespace charset
