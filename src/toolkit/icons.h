#pragma once
// Small marks drawn into boxes and onto 20 x 20 buttons.
#include <cstdint>

// An X from corner to corner of the box, one pixel inside its edges. Drawn
// in the box's face colour it erases an earlier cross. Hides the pointer
// while drawing.
void DrawCross(std::int16_t left, std::int16_t top, std::int16_t width, std::int16_t height, std::int16_t colour);

// A solid triangle pointing right, corners (x+5, y+5), (x+5, y+15) and
// (x+15, y+10), in the 20 x 20 cell at (x, y), drawn as five nested
// outlines that leave the pixel (x+10, y+10) open. Leaves the pointer alone.
void DrawPlayIcon(std::int16_t x, std::int16_t y, std::int16_t colour);
// A solid square (x+5, y+5)-(x+15, y+15) in the cell. Leaves the pointer alone.
void DrawStopIcon(std::int16_t x, std::int16_t y, std::int16_t colour);
