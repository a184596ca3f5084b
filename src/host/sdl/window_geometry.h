#pragma once
// The window's place and size: where it opens (as asked, as it was left on
// this display, or centred), at a whole scale of 640 x 480 no larger than
// the display fits, fullscreen and back to where it was, and its state kept
// for the next run at the end.
#include <filesystem>
#include <optional>

#include "host/host.h"
#include "host/sdl/window_fit.h"

struct SDL_Window;

namespace host {

struct WindowGeometryOptions {
    // Start in fullscreen or in the window; unset: as the window was left.
    std::optional<bool> fullscreen;
    // The scale asked for; 0: as the window was left, else the largest that fits.
    int scale = 0;
    // Where the state is kept; nothing is kept when empty.
    std::filesystem::path stateFile;
    bool quiet = false;
};

class WindowGeometry {
public:
    explicit WindowGeometry(WindowGeometryOptions options) : options_(std::move(options)) {}

    // Opens the window, titled `title`, where and as large as it is to
    // open; the caller owns it. Throws HostFailure when none can be made.
    SDL_Window* open(const char* title);
    // The window is gone.
    void closed() { window_ = nullptr; }
    // Whether the window is to go fullscreen once it is shown.
    bool startsFullscreen() const { return startFullscreen_; }

    bool isFullscreen() const { return fullscreen_; }
    // Each true when the window changed size (its picture is to be drawn whole).
    bool enterFullscreen();
    bool leaveFullscreen();
    bool toggleFullscreen() { return fullscreen_ ? leaveFullscreen() : enterFullscreen(); }

    // Writes the window's scale, place and fullscreen state to the state file.
    void keepState();
    // Where the window is, as a new window asks for its place.
    std::optional<WindowPlace> place() const;

private:
    // Where the window is to open, from the options, the state kept and the display.
    void chooseFirstPlace();
    // The scale to open at: the one asked for or kept, no larger than fits.
    int firstScale(double pixelRatio) const;
    // A whole scale in the window's pixels, and never smaller than scale 1.
    void fitToPixels();

    WindowGeometryOptions options_;
    SDL_Window* window_ = nullptr;
    // The window's place and size outside fullscreen.
    int windowedX_ = 0;
    int windowedY_ = 0;
    int windowedWidth_ = 0;
    int windowedHeight_ = 0;
    bool windowedPlaced_ = false;  // windowedX_ and windowedY_ are a place to go to
    // The window manager's frame around the window before fullscreen.
    int windowedFrameTop_ = 0;
    int windowedFrameLeft_ = 0;
    bool fullscreen_ = false;
    // Fullscreen drawn by the host as a borderless window over the display
    // (no window manager answers the request for it).
    bool coverFullscreen_ = false;
    bool startFullscreen_ = false;
    int firstDisplay_ = 0;
    // The frame around the window: guessed until the window is open.
    FrameExtents frame_ = kGuessedFrame;
    int wantedScale_ = 0;  // 0: the largest that fits
    std::string displayName_;
};

}  // namespace host
