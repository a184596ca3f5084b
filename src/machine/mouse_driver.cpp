/*
 * Answers interrupt 33h from state that the host's calls update. Moves and button changes
 * overwrite the current position and buttons, and a button change also joins a queue. A function 3
 * read answers from the front of that queue while it holds anything, and from the current values
 * otherwise.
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

// The installed handler holds `this`, so it has to leave the table before the object goes.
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
    // Only bits that turn on count: 1 to 3 leaves 2, a press; 3 to 1 leaves 0, a release. Two
    // buttons going down in one call add one.
    if (buttons & ~buttons_) ++pressCount_;
    buttons_ = buttons;
    changes_.note(Change::Pointer);
    // Overwriting the back entry leaves the front one, which may be partly read, with its count
    // intact.
    if (pending_.size() == kMostPendingChanges) pending_.back() = {buttons, x_, y_, 0};
    else pending_.push_back({buttons, x_, y_, 0});
}

void MouseDriver::handleInterrupt(RegisterSet& r) {
    switch (r.ax) {
        case Reset:
            // AX = FFFFh: driver installed; BX = number of buttons.
            // What happened before the reset is no news to the program.
            hideCount_ = 1;
            pending_.clear();
            r.ax = 0xFFFF;
            r.bx = 2;
            changes_.note(Change::Pointer);
            break;
        case ShowPointer:
            // Stops at 0, so surplus shows are not saved up against a later hide.
            hideCount_ = std::max(0, hideCount_ - 1);
            changes_.note(Change::Pointer);
            break;
        case HidePointer:
            ++hideCount_;
            changes_.note(Change::Pointer);
            break;
        case PositionAndButtons:
            if (pending_.empty()) {
                r.bx = buttons_;
                r.cx = static_cast<std::uint16_t>(x_);
                r.dx = static_cast<std::uint16_t>(y_);
            } else {
                ButtonChange& change = pending_.front();
                r.bx = change.buttons;
                r.cx = static_cast<std::uint16_t>(change.x);
                r.dx = static_cast<std::uint16_t>(change.y);
                // `change` refers into the queue, so the registers are filled before the pop that
                // may destroy it.
                if (++change.reads == kReadsPerChange) pending_.pop_front();
                // A change is still held: the next read may answer the same
                // and yet the driver's report has moved on.
                if (!pending_.empty()) changes_.note(Change::ButtonReport);
            }
            break;
        default:
            break;
    }
}

}  // namespace machine
