/*
 * Answers interrupt 33h from pointer and button state that the host feeds in. Button changes go
 * into a numbered queue, and a status read reports its front entry until takeReportedChange
 * removes it; with the queue empty the read gives the live state. Pointer moves are not queued,
 * only counted as changes.
 */
#include "machine/mouse_driver.h"

#include <algorithm>

namespace machine {

namespace {
enum Function : std::uint16_t {
    Reset = 0,
    ShowPointer = 1,
    HidePointer = 2,
    PositionAndButtons = 3,
};
}  // namespace

MouseDriver::MouseDriver(InterruptTable& interrupts, ChangeCounters& changes)
    : interrupts_(interrupts), changes_(changes) {
    interrupts_.install(kVector, [this](RegisterSet& r) { handleInterrupt(r); });
}

MouseDriver::~MouseDriver() { interrupts_.remove(kVector); }

void MouseDriver::movePointer(int x, int y) {
    x = std::clamp(x, 0, 639);
    y = std::clamp(y, 0, 479);
    if (x != x_ || y != y_) {
        x_ = x;
        y_ = y;
        changes_.note(Change::Pointer);
    }
}

void MouseDriver::setButtons(std::uint16_t buttons) {
    if (buttons == buttons_) return;
    // True when at least one bit is newly set: going from 1 to 3 leaves 2 and counts a press, from
    // 3 to 1 leaves 0 and does not.
    if (buttons & ~buttons_) ++pressCount_;
    buttons_ = buttons;
    changes_.note(Change::Pointer);
    const ButtonChange change{buttons, x_, y_, ++changesMade_};
    // A full queue has its last entry overwritten, number included, so it still ends with the
    // current buttons and its numbers still rise.
    if (queued_.size() == kMostQueuedChanges) queued_.back() = change;
    else queued_.push_back(change);
}

void MouseDriver::takeReportedChange() {
    if (!queued_.empty()) queued_.pop_front();
}

// Numbers rise from front to back, so trimming the back is enough: with 4, 5, 6 queued, a call
// with 5 leaves 4 and 5.
void MouseDriver::discardChangesAfter(std::uint64_t number) {
    while (!queued_.empty() && queued_.back().number > number) queued_.pop_back();
}

void MouseDriver::setHideCount(int count) {
    if (count == hideCount_) return;
    hideCount_ = std::max(0, count);
    changes_.note(Change::Pointer);
}

void MouseDriver::handleInterrupt(RegisterSet& r) {
    switch (r.ax) {
        case Reset:
            // AX = FFFFh: driver installed; BX = number of buttons.
            // What happened before the reset is no news to the program.
            hideCount_ = 1;
            // The buttons, the position and the change numbering survive a reset, so a button
            // still held shows in the next read.
            queued_.clear();
            r.ax = 0xFFFF;
            r.bx = 2;
            changes_.note(Change::Pointer);
            break;
        case ShowPointer:
            // Stopping at zero means surplus shows do not pile up: one hide afterwards still hides
            // the pointer.
            hideCount_ = std::max(0, hideCount_ - 1);
            changes_.note(Change::Pointer);
            break;
        case HidePointer:
            ++hideCount_;
            changes_.note(Change::Pointer);
            break;
        case PositionAndButtons:
            if (queued_.empty()) {
                r.bx = buttons_;
                r.cx = static_cast<std::uint16_t>(x_);
                r.dx = static_cast<std::uint16_t>(y_);
            } else {
                // Read without removing it, and with the position of the click, even if the
                // pointer has moved since.
                const ButtonChange& change = queued_.front();
                r.bx = change.buttons;
                r.cx = static_cast<std::uint16_t>(change.x);
                r.dx = static_cast<std::uint16_t>(change.y);
            }
            break;
        default:
            break;
    }
}

}  // namespace machine
