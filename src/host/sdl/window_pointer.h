#pragma once
// The mouse over the window: where it is on the machine's screen and which
// buttons are down, handed to the machine when input is delivered, and how
// the pointer is shown: by the window system as a cursor cut to the
// picture, drawn by the host into the picture, or not at all.
#include <cstdint>
#include <memory>

#include "host/sdl/sdl_presenter.h"
#include "machine/frame.h"

namespace host {

class RecordedInput;
class SdlPointerCursor;

class WindowPointer {
public:
    struct Showing {
        bool cursor = false;
        bool wait = false;  // the window system's wait cursor, nothing drawn
        int cursorDotSize = 0;
        int cursorWidth = 0;
        int cursorHeight = 0;
        DrawnPointer drawn{};
        bool operator==(const Showing&) const = default;
    };

    WindowPointer();
    ~WindowPointer();
    WindowPointer(const WindowPointer&) = delete;
    WindowPointer& operator=(const WindowPointer&) = delete;

    // The window opened (a cursor can be made) or closed.
    void windowOpened();
    void windowClosed();

    // The window's pointer is at (windowX, windowY), in window coordinates.
    void movedTo(const PictureArea& area, int windowX, int windowY);
    // SDL's button `sdlButton` went down or up there.
    void button(const PictureArea& area, std::uint8_t sdlButton, bool down, int windowX, int windowY);
    // Hands a change since the last delivery to the machine.
    void deliver(RecordedInput& input);

    // How `frame`'s pointer is to be shown in the window as it is now.
    Showing showing(const machine::Frame& frame, const SdlPresenter& presenter) const;
    // Whether the window shows the pointer otherwise than `showing`.
    bool differs(const Showing& showing) const { return showing != shown_; }
    // Shows `frame`'s pointer: the cursor made or hidden; what the host is
    // to draw is returned.
    DrawnPointer show(const machine::Frame& frame, const SdlPresenter& presenter);
    // While a program runs in front of the desktop the pointer over the
    // window is the window system's wait cursor.
    void setBusy(bool busy) { busy_ = busy; }
    bool busy() const { return busy_; }
    // Whether the window system draws the pointer now.
    bool isSystemCursor() const { return shown_.cursor; }

private:
    std::unique_ptr<SdlPointerCursor> cursor_;
    Showing shown_{};
    // The mouse as the window last saw it, in screen pixels, and where it
    // is in the window.
    int x_ = 0;
    int y_ = 0;
    int windowX_ = 0;
    int windowY_ = 0;
    bool seen_ = false;
    std::uint16_t buttons_ = 0;
    bool changed_ = false;
    bool busy_ = false;
};

}  // namespace host
