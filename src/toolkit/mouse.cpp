/*
 * Turns pointer commands and queries into mouse driver calls. They all end in MouseInterrupt,
 * which passes the signed values on as plain register bits and writes the answers over its
 * arguments. MouseStatus is MouseButtons with the right button dropped.
 */
#include "toolkit/mouse.h"

#include "platform/machine_services.h"

namespace {
constexpr std::int16_t kMouseDriver = 0x33;
enum MouseFunction : std::int16_t { Reset = 0, ShowPointer = 1, HidePointer = 2, PositionAndButtons = 3 };
}  // namespace

void MouseInterrupt(std::int16_t& ax, std::int16_t& bx, std::int16_t& cx, std::int16_t& dx) {
    RegisterSet in;
    in.ax = static_cast<std::uint16_t>(ax);
    in.bx = static_cast<std::uint16_t>(bx);
    in.cx = static_cast<std::uint16_t>(cx);
    in.dx = static_cast<std::uint16_t>(dx);
    RegisterSet out;
    InvokeInterrupt(kMouseDriver, in, out);
    ax = static_cast<std::int16_t>(out.ax);
    bx = static_cast<std::int16_t>(out.bx);
    cx = static_cast<std::int16_t>(out.cx);
    dx = static_cast<std::int16_t>(out.dx);
}

void MouseCommand(const std::string& commandWord) {
    std::int16_t function = Reset;
    if (commandWord == "Show") function = ShowPointer;
    else if (commandWord == "Hide") function = HidePointer;
    std::int16_t bx = 0, cx = 0, dx = 0;
    MouseInterrupt(function, bx, cx, dx);
}

void MouseStatus(std::int16_t& x, std::int16_t& y, std::int16_t& leftDown) {
    std::int16_t rightDown = 0;
    MouseButtons(x, y, leftDown, rightDown);
}

void MouseButtons(std::int16_t& x, std::int16_t& y, std::int16_t& leftDown, std::int16_t& rightDown) {
    std::int16_t ax = PositionAndButtons, bx = 0, cx = 0, dx = 0;
    MouseInterrupt(ax, bx, cx, dx);
    x = cx;
    y = dx;
    // Bit 0 is the left button and bit 1 the right: bx = 2 gives leftDown 0 and rightDown -1, bx =
    // 3 gives -1 for both.
    leftDown = (bx & 1) ? -1 : 0;
    rightDown = (bx & 2) ? -1 : 0;
}
