#pragma once
// Drawing helpers shared by the screen and text operations.
#include <cstdint>

#include "platform/dos_services.h"
#include "platform/runtime.h"

namespace platform {

machine::VideoMode videoModeOf(ScreenMode mode);
// Raises "Illegal function call" unless the colour is 0-15 and a graphics
// mode is active.
void requireGraphics(std::int16_t colour, const Where& where);
// A pixel, clipped to the screen.
inline void plot(machine::Vga& vga, int x, int y, std::uint8_t colour) {
    if (x >= 0 && y >= 0 && x < vga.width() && y < vga.height()) vga.setPixel(x, y, colour);
}

}  // namespace platform
