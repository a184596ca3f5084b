#pragma once
// The DOS mouse driver behind interrupt 33h, functions 0 to 3. The host
// feeds it the pointer position and buttons; the host draws the pointer over
// the frame while the hide counter is zero.
//
// A program sees the buttons only when it asks (function 3), and a quick
// click can come and go between two of its questions. So every change of
// the buttons is queued with the position it was made at, and a status read
// reports the oldest queued change until the caller takes it
// (takeReportedChange); with none queued, the buttons as they are. How many
// reads have seen a change enough is the caller's to decide.
//
//   queued                   reads before a take   after the take   then
//   none                     as they are
//   press                    down                  as they are
//   press, release           down (at press)       up               as they are
#include <cstdint>
#include <deque>

#include "machine/change_counters.h"
#include "machine/interrupts.h"
#include "machine/pointer_shape.h"

namespace machine {

class MouseDriver {
public:
    static constexpr std::uint8_t kVector = 0x33;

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

    // Whether a status read reports a queued change, and which: each change
    // has a number of its own, higher than the one before.
    bool changeQueued() const { return !queued_.empty(); }
    std::uint64_t reportedChange() const { return queued_.empty() ? 0 : queued_.front().number; }
    // The caller has seen the reported change: the next reads report the
    // one after it, or the buttons as they are.
    void takeReportedChange();

    void handleInterrupt(RegisterSet& registers);

    // For a DOS program's use of the driver, which gives the shell back the
    // pointer as it had it: the number of the last change made so far, the
    // changes after one dropped, the hide counter put back.
    std::uint64_t lastChange() const { return changesMade_; }
    void discardChangesAfter(std::uint64_t number);
    void setHideCount(int count);

private:
    // Changes of the buttons beyond this many waiting to be reported are
    // folded into the last, which still ends with the buttons as they are.
    static constexpr std::size_t kMostQueuedChanges = 64;

    struct ButtonChange {
        std::uint16_t buttons;
        int x, y;  // where the pointer was when they changed
        std::uint64_t number;
    };

    InterruptTable& interrupts_;
    ChangeCounters& changes_;
    int x_ = 320, y_ = 240;
    std::uint16_t buttons_ = 0;
    // Changes the caller has not taken, oldest first.
    std::deque<ButtonChange> queued_;
    std::uint64_t changesMade_ = 0;
    // The driver starts as after a reset: pointer hidden once.
    int hideCount_ = 1;
    std::uint64_t pressCount_ = 0;
};

}  // namespace machine
