#pragma once
// The DOS mouse driver behind interrupt 33h, functions 0 to 3. The host
// feeds it the pointer position and buttons; the host draws the pointer over
// the frame while the hide counter is zero.
#include <cstdint>

#include "machine/interrupts.h"
#include "machine/pointer_shape.h"

namespace machine {

class MouseDriver {
public:
    static constexpr std::uint8_t kVector = 0x33;

    explicit MouseDriver(InterruptTable& interrupts);
    ~MouseDriver();
    MouseDriver(const MouseDriver&) = delete;
    MouseDriver& operator=(const MouseDriver&) = delete;

    // From the host: position in screen pixels, buttons bit 0 left, bit 1 right.
    void movePointer(int x, int y);
    void setButtons(std::uint16_t buttons);

    int x() const { return x_; }
    int y() const { return y_; }
    std::uint16_t buttons() const { return buttons_; }
    int hideCount() const { return hideCount_; }
    bool pointerVisible() const { return hideCount_ == 0; }
    // The driver's graphics pointer: its arrow, as after a reset (the shell
    // never sets another).
    const PointerShape& pointerShape() const { return kArrowPointer; }
    std::uint64_t generation() const { return generation_; }

    void handleInterrupt(RegisterSet& registers);

private:
    InterruptTable& interrupts_;
    int x_ = 320, y_ = 240;
    std::uint16_t buttons_ = 0;
    // The driver starts as after a reset: pointer hidden once.
    int hideCount_ = 1;
    std::uint64_t generation_ = 0;
};

}  // namespace machine
