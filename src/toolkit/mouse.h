#pragma once
// The DOS mouse driver, reached through interrupt 33h.
#include <cstdint>
#include <string>

// One driver call; the four registers go in and come back.
void MouseInterrupt(std::int16_t& ax, std::int16_t& bx, std::int16_t& cx, std::int16_t& dx);
// "Show", "Hide" or "Init", compared exactly; any other word resets the
// driver as "Init" does.
void MouseCommand(const std::string& commandWord);
// Pointer position in screen pixels; leftDown -1 while the left button is down.
void MouseStatus(std::int16_t& x, std::int16_t& y, std::int16_t& leftDown);
// The same one driver call, with the right button too: rightDown -1 while
// it is down.
void MouseButtons(std::int16_t& x, std::int16_t& y, std::int16_t& leftDown, std::int16_t& rightDown);
