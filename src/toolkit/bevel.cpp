/*
 * Draws the four edges as lines that share their corners, so the later right and bottom lines give
 * top-right and bottom-left lowerRightColour.
 */
#include "toolkit/bevel.h"

#include "platform/dos_services.h"

void DrawBevel(std::int16_t left, std::int16_t top, std::int16_t right, std::int16_t bottom,
               std::int16_t upperLeftColour, std::int16_t lowerRightColour) {
    DrawLine(left, top, left, bottom, upperLeftColour);
    DrawLine(left, top, right, top, upperLeftColour);
    DrawLine(right, top, right, bottom, lowerRightColour);
    DrawLine(left, bottom, right, bottom, lowerRightColour);
}
