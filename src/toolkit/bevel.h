#pragma once
// The edges of a raised or sunken face: the left and top edges in one
// colour, the right and bottom in another, drawn in that order. Leaves the
// pointer alone.
#include <cstdint>

void DrawBevel(std::int16_t left, std::int16_t top, std::int16_t right, std::int16_t bottom,
               std::int16_t upperLeftColour, std::int16_t lowerRightColour);
