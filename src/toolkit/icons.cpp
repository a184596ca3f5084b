#include "toolkit/icons.h"

#include "platform/dos_services.h"
#include "toolkit/mouse.h"

void DrawCross(std::int16_t left, std::int16_t top, std::int16_t width, std::int16_t height, std::int16_t colour) {
    const std::int16_t innerLeft = CheckedInteger(left + 1L), innerTop = CheckedInteger(top + 1L);
    const std::int16_t innerRight = CheckedInteger(left + width - 1L);
    const std::int16_t innerBottom = CheckedInteger(top + height - 1L);
    MouseCommand("Hide");
    DrawLine(innerLeft, innerTop, innerRight, innerBottom, colour);
    DrawLine(innerRight, innerTop, innerLeft, innerBottom, colour);
    MouseCommand("Show");
}

void DrawPlayIcon(std::int16_t x, std::int16_t y, std::int16_t colour) {
    const std::int16_t tipY = CheckedInteger(y + 10L);
    // Five nested outlines shrinking towards the tip fill the triangle. They
    // leave the one pixel (x + 10, y + 10) open where the lines round away
    // from it; the icon is drawn with that pixel open.
    for (long k = 5; k <= 9; ++k) {
        const std::int16_t edgeX = CheckedInteger(x + k);
        const std::int16_t upperY = CheckedInteger(y + k), lowerY = CheckedInteger(y + 20 - k);
        const std::int16_t innerTipX = CheckedInteger(x + 20 - k);
        DrawLine(edgeX, upperY, edgeX, lowerY, colour);
        DrawLine(edgeX, upperY, innerTipX, tipY, colour);
        DrawLine(edgeX, lowerY, innerTipX, tipY, colour);
    }
}

void DrawStopIcon(std::int16_t x, std::int16_t y, std::int16_t colour) {
    FillBox(CheckedInteger(x + 5L), CheckedInteger(y + 5L), CheckedInteger(x + 15L), CheckedInteger(y + 15L), colour);
}
