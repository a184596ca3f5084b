/*
 * Gives a DOS program its mouse interrupt on top of the shell's own driver. The driver works in
 * picture coordinates; follow() notices when its pointer has moved and turns the place into the
 * coordinates of the current video mode, within the program's ranges. Programs either poll through
 * service(), or install a handler: pending() then looks for events it asked for, callHandler()
 * diverts the processor into it, and its far return lands on a stub whose trap brings service() to
 * returnFromHandler(). The destructor hands the driver back to the shell.
 */
#include "machine/bios/mouse_bios.h"

#include <algorithm>

#include "machine/bios/bios_data_area.h"
#include "machine/bios/program_calls.h"
#include "machine/bios/service_stubs.h"

namespace machine::bios {

namespace {
using cpu::Processor;

constexpr int kPictureWidth = 640, kPictureHeight = 480;
// A 200-line mode's 400 lines begin this far down the picture.
constexpr int kShortModeTop = 40;
// Three bytes long, which service() counts on: after the trap IP stands at kReturnStubOffset + 3.
constexpr std::uint8_t kTrap[3] = {0x0F, 0xFF, MouseBios::kVector};

enum Function : std::uint16_t {
    Reset = 0x00,
    Show = 0x01,
    Hide = 0x02,
    Status = 0x03,
    SetPosition = 0x04,
    HorizontalRange = 0x07,
    VerticalRange = 0x08,
    Motion = 0x0B,
    SetHandler = 0x0C,
    MickeyRatio = 0x0F,
    Sensitivity = 0x1A,
    Version = 0x24,
};
}  // namespace

MouseBios::MouseBios(Processor& processor, MouseDriver& driver)
    : processor_(processor), driver_(driver), shellHideCount_(driver.hideCount()),
      shellLastChange_(driver.lastChange()) {
    for (std::uint16_t i = 0; i < 3; ++i)
        processor.writeByte(kStubSegment, static_cast<std::uint16_t>(kReturnStubOffset + i), kTrap[i]);
    processor.setService(
        kVector, [this](Processor& p) { service(p); }, kStubSegment, stubOffset(kVector));
    // Starting from the driver's present place keeps follow() from counting it as motion.
    screenX_ = driver.x();
    screenY_ = driver.y();
    reset();
}

MouseBios::~MouseBios() {
    dropServices(processor_, {kVector});
    // The shell gets back its hide count and loses the clicks meant for the program. The pointer
    // returns to its old place only if the program moved it and the user has not moved it since.
    driver_.setHideCount(shellHideCount_);
    driver_.discardChangesAfter(shellLastChange_);
    if (movedByProgram_) driver_.movePointer(hostX_, hostY_);
}

// Bit 7 is no part of the mode number: 92h counts as 12h.
std::uint8_t MouseBios::mode() const { return processor_.readByte(kDataSegment, bda::kVideoMode) & 0x7F; }

bool MouseBios::tallMode() const { return mode() == 0x11 || mode() == 0x12; }

void MouseBios::reset() {
    // The ranges go first, because the conversions below clamp to them.
    xRange_.reset();
    yRange_.reset();
    motionX_ = motionY_ = 0;
    handlerMask_ = 0;
    x_ = toProgramX(driver_.x());
    y_ = toProgramY(driver_.y());
}

MouseBios::Range MouseBios::xRange() const { return xRange_.value_or(Range{0, kPictureWidth - 1}); }

// An unset range is worked out at each call, so it follows a change of video mode; one set by the
// program stays until a reset.
MouseBios::Range MouseBios::yRange() const { return yRange_.value_or(Range{0, tallMode() ? kPictureHeight - 1 : 199}); }

int MouseBios::toProgramX(int screenX) const {
    // Screen x 333 becomes 320 in mode 01h, 328 in mode 03h, 332 in mode 13h and stays 333 in mode
    // 12h. The clamp comes after the rounding, so a range limit off the grid can itself be the
    // answer.
    const std::uint8_t m = mode();
    int x = screenX;
    if (m <= 0x01)
        x = x / 16 * 16;  // 40 columns
    else if (m <= 0x07)
        x = x / 8 * 8;  // 80 columns
    else if (m == 0x13)
        x = x / 2 * 2;  // 320 pixels, each two wide
    return std::clamp(x, xRange().low, xRange().high);
}

int MouseBios::toProgramY(int screenY) const {
    int y = screenY;
    if (!tallMode()) {
        y = std::max(0, screenY - kShortModeTop) / 2;
        if (mode() <= 0x07) y = y / 8 * 8;
    }
    return std::clamp(y, yRange().low, yRange().high);
}

void MouseBios::follow() {
    if (driver_.x() == screenX_ && driver_.y() == screenY_) return;
    movedByProgram_ = false;
    // Motion is taken from the screen places, not from x_ and y_, so it goes on counting while a
    // range holds the program's pointer still. It has to be added before screenX_ and screenY_ are
    // overwritten.
    motionX_ += driver_.x() - screenX_;
    motionY_ += (driver_.y() - screenY_) * (tallMode() ? 1 : 2);
    screenX_ = driver_.x();
    screenY_ = driver_.y();
    x_ = toProgramX(screenX_);
    y_ = toProgramY(screenY_);
}

int MouseBios::x() {
    follow();
    return x_;
}

int MouseBios::y() {
    follow();
    return y_;
}

void MouseBios::setPosition(int x, int y) {
    // Motion not yet seen is counted before the pointer is put elsewhere.
    follow();
    x_ = std::clamp(x, xRange().low, xRange().high);
    y_ = std::clamp(y, yRange().low, yRange().high);
    const int screenY = tallMode() ? y_ : y_ * 2 + kShortModeTop;
    // Only the first of several moves by the program saves the place, so the destructor returns to
    // where the user left the pointer.
    if (!movedByProgram_) {
        hostX_ = driver_.x();
        hostY_ = driver_.y();
        movedByProgram_ = true;
    }
    driver_.movePointer(x_, screenY);
    // Read back from the driver, so that follow() does not take the program's own move for the
    // user's.
    screenX_ = driver_.x();
    screenY_ = driver_.y();
}

void MouseBios::service(Processor& p) {
    // The return stub traps to this same service; the place it came from is the one thing that
    // tells it from a program's call, whatever AX holds.
    if (p.segment(cpu::CS) == kStubSegment && p.ip() == kReturnStubOffset + 3) return returnFromHandler(p);
    const std::uint16_t function = p.reg(cpu::AX);
    RegisterSet r;
    r.ax = function;
    switch (function) {
        case Reset:
            // The driver resets first, as reset() reads the pointer's place from it.
            driver_.handleInterrupt(r);
            reset();
            p.setReg(cpu::AX, r.ax);
            return p.setReg(cpu::BX, r.bx);
        case Show:
        case Hide:
            return driver_.handleInterrupt(r);
        case Status:
            return status(p);
        case SetPosition:
            // The registers are signed: FFFFh is -1 and ends at the low limit, not at the high
            // one.
            return setPosition(static_cast<std::int16_t>(p.reg(cpu::CX)), static_cast<std::int16_t>(p.reg(cpu::DX)));
        case HorizontalRange:
        case VerticalRange: {
            // The limits may come in either order; 639 and 0 give the range 0 to 639.
            const int a = static_cast<std::int16_t>(p.reg(cpu::CX)), b = static_cast<std::int16_t>(p.reg(cpu::DX));
            (function == HorizontalRange ? xRange_ : yRange_) = Range{std::min(a, b), std::max(a, b)};
            // Clamps the pointer into the new range at once.
            return setPosition(x_, y_);
        }
        case Motion:
            follow();
            p.setReg(cpu::CX, static_cast<std::uint16_t>(motionX_));
            p.setReg(cpu::DX, static_cast<std::uint16_t>(motionY_));
            // Cleared once read, so the next call reports the motion since this one.
            motionX_ = motionY_ = 0;
            return;
        case SetHandler:
            handlerMask_ = p.reg(cpu::CX);
            handlerSegment_ = p.segment(cpu::ES);
            handlerOffset_ = p.reg(cpu::DX);
            // Buttons already down and the present place are the starting point, so installing a
            // handler raises no event by itself.
            handlerButtons_ = driver_.buttons();
            handlerX_ = x();
            handlerY_ = y();
            return;
        case Version:
            // Driver 6.26, a PS/2 mouse, no interrupt of its own.
            p.setReg(cpu::BX, 0x0626);
            return p.setReg(cpu::CX, 0x0400);
        case MickeyRatio:
        case Sensitivity:
            // How far the pointer goes for the hand's motion: the host's pointer decides.
            return;
        default:
            return unbuiltFunction(function);
    }
}

void MouseBios::status(Processor& p) {
    follow();
    // Asked before the change is taken off the queue. A queued change is answered with its own
    // place, still in screen coordinates; otherwise x_ and y_ are already the program's.
    const bool queued = driver_.changeQueued();
    RegisterSet r;
    r.ax = Status;
    driver_.handleInterrupt(r);
    // A click that came and went between two reads is seen, one read each.
    driver_.takeReportedChange();
    const auto x = static_cast<std::uint16_t>(queued ? toProgramX(r.cx) : x_);
    const auto y = static_cast<std::uint16_t>(queued ? toProgramY(r.dx) : y_);
    p.setReg(cpu::BX, r.bx);
    p.setReg(cpu::CX, x);
    p.setReg(cpu::DX, y);
    // The whole answer in one number: the left button at 320, 100 is 1 << 32 | 320 << 16 | 100.
    const std::uint64_t answer = std::uint64_t{r.bx} << 32 | std::uint64_t{x} << 16 | y;
    if (polls_ != nullptr) polls_->saw(answer, lastStatus_);
    lastStatus_ = answer;
}

void MouseBios::unbuiltFunction(std::uint16_t function) {
    // A function is reported the first time it is called, so a program calling it in a loop does
    // not repeat the report.
    if (std::find(unbuiltSeen_.begin(), unbuiltSeen_.end(), function) != unbuiltSeen_.end()) return;
    unbuiltSeen_.push_back(function);
    if (unbuilt_) unbuilt_(kVector, function);
}

std::uint16_t MouseBios::eventsDue() {
    std::uint16_t events = 0;
    if (x() != handlerX_ || y() != handlerY_) events |= Moved;
    // The oldest change the driver holds, so that a quick click is two events.
    RegisterSet r;
    r.ax = Status;
    driver_.handleInterrupt(r);
    dueButtons_ = r.bx;
    // With the left button known as down (1) and the driver now giving 2, `pressed` is 2 and
    // `released` is 1: RightDown and LeftUp together.
    const std::uint16_t pressed = r.bx & ~handlerButtons_, released = handlerButtons_ & ~r.bx;
    if (pressed & 1) events |= LeftDown;
    if (released & 1) events |= LeftUp;
    if (pressed & 2) events |= RightDown;
    if (released & 2) events |= RightUp;
    return events;
}

void MouseBios::consume(std::uint16_t events) {
    // Goes with the eventsDue() just before it, which set dueButtons_ and refreshed x_ and y_.
    // Motion alone took nothing from the driver's queue, so nothing is removed for it.
    if (events & ~Moved) driver_.takeReportedChange();
    handlerButtons_ = dueButtons_;
    handlerX_ = x_;
    handlerY_ = y_;
}

bool MouseBios::pending() {
    // The handler is not entered again until it has returned; saved_ has room for one set of
    // registers.
    if (handlerMask_ == 0 || inHandler_) return false;
    // Changes the handler did not ask for are passed by.
    for (;;) {
        const std::uint16_t events = eventsDue();
        if (events == 0) return false;
        if (events & handlerMask_) return true;
        consume(events);
    }
}

bool MouseBios::callHandler(Processor& p) {
    if (!pending()) return false;
    p.wake();
    // Reported buttons and place become the new starting point, so the same change does not call
    // the handler twice.
    const std::uint16_t events = eventsDue();
    consume(events);
    saved_ = p.registers();
    inHandler_ = true;
    // The frame our stub returns through, as after an interrupt, then the far return into the stub.
    pushWord(p, p.flags());
    pushWord(p, p.segment(cpu::CS));
    pushWord(p, p.ip());
    pushWord(p, kStubSegment);
    pushWord(p, kReturnStubOffset);
    // The handler is told just what it asked for, though other events may have been consumed along
    // with them.
    p.setReg(cpu::AX, events & handlerMask_);
    p.setReg(cpu::BX, handlerButtons_);
    p.setReg(cpu::CX, static_cast<std::uint16_t>(x_));
    p.setReg(cpu::DX, static_cast<std::uint16_t>(y_));
    p.setReg(cpu::SI, static_cast<std::uint16_t>(motionX_));
    p.setReg(cpu::DI, static_cast<std::uint16_t>(motionY_));
    // As on entry to an interrupt, after the flags were pushed, so the program gets its own IF and
    // TF back.
    p.setFlags(static_cast<std::uint16_t>(p.flags() & ~(cpu::flag::IF | cpu::flag::TF)));
    p.setSegment(cpu::CS, handlerSegment_);
    p.setIp(handlerOffset_);
    return true;
}

// The handler's RETF reached our stub: every register as it was, and the
// stub's return takes the program back to where it was, with its flags.
void MouseBios::returnFromHandler(Processor& p) {
    inHandler_ = false;
    // SP is not taken from saved_: ten bytes were pushed and the far return took four, so it
    // stands six below the saved value, at the IP, CS and flags the stub's return needs.
    const std::uint16_t sp = p.reg(cpu::SP);
    const cpu::Registers saved = saved_;
    for (int r = 0; r < 8; ++r) p.setReg(static_cast<cpu::Reg16>(r), saved.gpr[r]);
    p.setReg(cpu::SP, sp);
    // CS has to stay in the stub until that return is done, so it is not restored here.
    p.setSegment(cpu::DS, saved.seg[cpu::DS]);
    p.setSegment(cpu::ES, saved.seg[cpu::ES]);
    p.setFlags(saved.flags);
}

}  // namespace machine::bios
