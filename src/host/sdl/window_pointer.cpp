#include "host/sdl/window_pointer.h"

#include <SDL.h>

#include <algorithm>

#include "host/common/shown_pointer.h"
#include "host/sdl/recorded_input.h"
#include "host/sdl/sdl_pointer_cursor.h"

namespace host {

WindowPointer::WindowPointer() = default;

WindowPointer::~WindowPointer() = default;

void WindowPointer::windowOpened() { cursor_ = std::make_unique<SdlPointerCursor>(); }

void WindowPointer::windowClosed() { cursor_.reset(); }

void WindowPointer::movedTo(const PictureArea& area, int windowX, int windowY) {
    const ScreenPoint at = screenPointAt(area, windowX, windowY);
    x_ = std::clamp(at.x, 0, kPictureWidth - 1);
    y_ = std::clamp(at.y, 0, kPictureHeight - 1);
    windowX_ = windowX;
    windowY_ = windowY;
    seen_ = true;
    changed_ = true;
}

void WindowPointer::button(const PictureArea& area, std::uint8_t sdlButton, bool down, int windowX, int windowY) {
    std::uint16_t bit = 0;
    if (sdlButton == SDL_BUTTON_LEFT) bit = 1;
    if (sdlButton == SDL_BUTTON_RIGHT) bit = 2;
    if (down) buttons_ |= bit;
    else buttons_ &= static_cast<std::uint16_t>(~bit);
    movedTo(area, windowX, windowY);
}

void WindowPointer::deliver(RecordedInput& input) {
    if (!changed_) return;
    changed_ = false;
    input.pointer(x_, y_, buttons_);
}

// The window system draws the arrow while the window's pointer is over the
// picture at the place the driver has it; elsewhere (in a bar, outside the
// window during a drag, while input is held back) and where no cursor can
// be made, the host draws it at the driver's place, cut off at the
// picture's edge.
WindowPointer::Showing WindowPointer::showing(const machine::Frame& frame, const SdlPresenter& presenter) const {
    Showing showing;
    if (busy_ && cursor_) {
        showing.wait = true;
        return showing;
    }
    const machine::PointerView& mouse = frame.pointer;
    // The two modes whose picture is 640 x 480, the driver's own coordinates.
    const bool fullPicture =
        frame.mode == machine::VideoMode::Graphics640x480 || frame.mode == machine::VideoMode::Graphics320x200x256;
    if (!mouse.visible || !fullPicture) return showing;
    if (seen_ && cursor_ && cursor_->available()) {
        const PictureArea area = presenter.windowArea();
        const ScreenPoint at = screenPointAt(area, windowX_, windowY_);
        const bool over = windowX_ >= area.left && windowY_ >= area.top && at.x < kPictureWidth && at.y < kPictureHeight;
        if (over && at == ScreenPoint{mouse.x, mouse.y}) {
            showing.cursor = true;
            showing.cursorDotSize = std::max(1, static_cast<int>(area.scale + 0.5));
            showing.cursorWidth = std::min(kPointerWidth * showing.cursorDotSize, area.left + area.width - windowX_);
            showing.cursorHeight = std::min(kPointerHeight * showing.cursorDotSize, area.top + area.height - windowY_);
            return showing;
        }
    }
    showing.drawn = {true, mouse.x, mouse.y};
    return showing;
}

DrawnPointer WindowPointer::show(const machine::Frame& frame, const SdlPresenter& presenter) {
    Showing now = showing(frame, presenter);
    if (now.wait) {
        if (!cursor_->showWait()) cursor_->hide();
        shown_ = now;
        return now.drawn;
    }
    if (now.cursor && !cursor_->show(now.cursorDotSize, now.cursorWidth, now.cursorHeight))
        now = showing(frame, presenter);  // no cursor can be made: the host draws it from now on
    if (!now.cursor && cursor_) cursor_->hide();
    shown_ = now;
    return now.drawn;
}

}  // namespace host
