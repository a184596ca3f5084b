#pragma once
// The mouse driver's arrow: white with a black edge, its tip the top-left
// corner, 12 x 19 dots. The headless host draws it into screenshots and the
// window hands it to the window system or draws it itself.
#include <array>

#include "machine/vga.h"

namespace host {

enum class PointerDot { Clear, Edge, Body };

constexpr machine::Rgb kPointerEdge{0x00, 0x00, 0x00};
constexpr machine::Rgb kPointerBody{0xFF, 0xFF, 0xFF};

constexpr int kPointerWidth = 12;
constexpr int kPointerHeight = 19;

namespace pointer_shape_detail {
// '#' the black edge, 'o' the white body.
constexpr std::array<const char*, kPointerHeight> kRows = {{
    "#...........",
    "##..........",
    "#o#.........",
    "#oo#........",
    "#ooo#.......",
    "#oooo#......",
    "#ooooo#.....",
    "#oooooo#....",
    "#ooooooo#...",
    "#oooooooo#..",
    "#ooooooooo#.",
    "#oooooo#####",
    "#ooo#oo#....",
    "#oo##oo#....",
    "#o#..#oo#...",
    "##...#oo#...",
    "#.....#oo#..",
    "......#oo#..",
    ".......##...",
}};
}  // namespace pointer_shape_detail

// The dot at `column`, `row` of the arrow (both within its size).
constexpr PointerDot pointerDot(int column, int row) {
    const char dot = pointer_shape_detail::kRows[static_cast<std::size_t>(row)][column];
    return dot == '#' ? PointerDot::Edge : dot == 'o' ? PointerDot::Body : PointerDot::Clear;
}

}  // namespace host
