#pragma once
// The mouse driver's arrow as the hosts show it: white with a black edge,
// its tip the top-left corner. The headless host draws it into screenshots;
// the window hands it to the window system or draws it itself.
#include "machine/pointer_shape.h"
#include "machine/vga.h"

namespace host {

using machine::PointerDot;

constexpr machine::Rgb kPointerEdge{0x00, 0x00, 0x00};
constexpr machine::Rgb kPointerBody{0xFF, 0xFF, 0xFF};

constexpr int kPointerWidth = machine::PointerShape::kWidth;
constexpr int kPointerHeight = machine::PointerShape::kHeight;

// The dot at `column`, `row` of the arrow (both within its size).
inline PointerDot pointerDot(int column, int row) { return machine::kArrowPointer.dot(column, row); }

}  // namespace host
