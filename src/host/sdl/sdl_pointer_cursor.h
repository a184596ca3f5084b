#pragma once
// The mouse driver's arrow as the window system's own cursor, so that a
// moving pointer costs the window no drawing: made at the window's scale,
// cut off where the picture ends, shown and hidden as the driver says.
#include <map>
#include <tuple>

struct SDL_Cursor;

namespace host {

class SdlPointerCursor {
public:
    SdlPointerCursor() = default;
    ~SdlPointerCursor();
    SdlPointerCursor(const SdlPointerCursor&) = delete;
    SdlPointerCursor& operator=(const SdlPointerCursor&) = delete;

    // Shows the arrow with each dot `dotSize` window pixels square, cut to
    // its first `width` x `height` window pixels. False when the window
    // system takes no such cursor: then none is shown, and none ever will
    // be (the host draws the arrow itself).
    bool show(int dotSize, int width, int height);
    // Shows the window system's own wait cursor (the desktop is busy); false
    // when it has none.
    bool showWait();
    void hide();
    bool available() const { return available_; }

private:
    using Shape = std::tuple<int, int, int>;  // dot size, width, height
    // The cursors made so far, by shape; a pointer at the picture's edges
    // needs a few cut ones.
    static constexpr std::size_t kMostKept = 64;
    std::map<Shape, SDL_Cursor*> cursors_;
    SDL_Cursor* wait_ = nullptr;
    SDL_Cursor* current_ = nullptr;
    bool shown_ = false;
    bool available_ = true;
};

}  // namespace host
