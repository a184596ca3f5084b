#pragma once
// The DOS mouse driver behind interrupt 33h, functions 0 to 3. The host
// feeds it the pointer position and buttons; the host draws the pointer over
// the frame while the hide counter is zero.
//
// A program sees the buttons only when it asks (function 3), and a quick
// click can come and go between two of its questions. So every change of
// the buttons is held until status reads have reported it, with the
// position it was made at, and the changes are reported in the order they
// came. A change is reported by kReadsPerChange reads before the next one
// is: the shell reads the status once per button in a hit test, and the
// button under the pointer may be the last of them.
//
//   changes since the last read     reads 1 to N    reads N+1 to 2N   then
//   none                            as they are
//   press                           down            as they are
//   press, release                  down (at press) up                as they are
//   press, release, press           down            up                down, ...
#include <cstdint>
#include <deque>

#include "machine/change_counters.h"
#include "machine/interrupts.h"
#include "machine/pointer_shape.h"

namespace machine {

class MouseDriver {
public:
    static constexpr std::uint8_t kVector = 0x33;
    // Reads that report one change of the buttons (N above).
    static constexpr int kReadsPerChange = 100;

    MouseDriver(InterruptTable& interrupts, ChangeCounters& changes);
    ~MouseDriver();
    MouseDriver(const MouseDriver&) = delete;
    MouseDriver& operator=(const MouseDriver&) = delete;

    // From the host: position in screen pixels, buttons bit 0 left, bit 1 right.
    void movePointer(int x, int y);
    void setButtons(std::uint16_t buttons);

    // Where the pointer is and the buttons as they are now; a status read
    // may still have changes to report before it reaches them.
    int x() const { return x_; }
    int y() const { return y_; }
    std::uint16_t buttons() const { return buttons_; }
    int hideCount() const { return hideCount_; }
    bool pointerVisible() const { return hideCount_ == 0; }
    // The driver's graphics pointer: its arrow, as after a reset (the shell
    // never sets another).
    const PointerShape& pointerShape() const { return kArrowPointer; }
    // Presses of either button so far.
    std::uint64_t pressCount() const { return pressCount_; }

    void handleInterrupt(RegisterSet& registers);

private:
    // Changes of the buttons beyond this many waiting to be reported are
    // folded into the last, which still ends with the buttons as they are.
    static constexpr std::size_t kMostPendingChanges = 64;

    struct ButtonChange {
        std::uint16_t buttons;
        int x, y;       // where the pointer was when they changed
        int reads = 0;  // that reported it so far
    };

    InterruptTable& interrupts_;
    ChangeCounters& changes_;
    int x_ = 320, y_ = 240;
    std::uint16_t buttons_ = 0;
    // Changes not yet reported by all their reads, oldest first.
    std::deque<ButtonChange> pending_;
    // The driver starts as after a reset: pointer hidden once.
    int hideCount_ = 1;
    std::uint64_t pressCount_ = 0;
};

}  // namespace machine
