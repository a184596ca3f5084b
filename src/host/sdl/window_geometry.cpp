#include "host/sdl/window_geometry.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "host/common/terminal_lines.h"
#include "host/sdl/picture_area.h"
#include "host/sdl/window_fit.h"
#include "host/sdl/window_manager_check.h"
#include "host/sdl/window_state.h"

namespace host {

namespace {

constexpr int kScreenWidth = kPictureWidth;
constexpr int kScreenHeight = kPictureHeight;

// The largest whole multiple of 640 x 480 that fits a display's usable
// area (on X11 the window manager's _NET_WORKAREA) with the frame, counted
// in the window's pixels (`pixelRatio` of them to a pixel of the desktop).
int fittingScale(int displayIndex, double pixelRatio, const FrameExtents& frame) {
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(displayIndex, &usable) != 0) return 1;
    const auto inPixels = [pixelRatio](int desktop) { return static_cast<int>(desktop * pixelRatio); };
    const FrameExtents scaled{inPixels(frame.left), inPixels(frame.right), inPixels(frame.top), inPixels(frame.bottom)};
    return largestFittingScale(inPixels(usable.w), inPixels(usable.h), scaled);
}

// The frame the window manager put around the window (on X11 its
// _NET_FRAME_EXTENTS); the guess while a window manager has not said. A
// display without one frames nothing.
FrameExtents frameOf(SDL_Window* window) {
    FrameExtents frame;
    if (SDL_GetWindowBordersSize(window, &frame.top, &frame.left, &frame.bottom, &frame.right) != 0)
        return kGuessedFrame;
    const bool said = frame.top != 0 || frame.left != 0 || frame.bottom != 0 || frame.right != 0;
    return said || !hasWindowManager(window) ? frame : kGuessedFrame;
}

// The display whose area holds the point, -1 for none.
int displayAt(int x, int y) {
    const int count = SDL_GetNumVideoDisplays();
    for (int i = 0; i < count; ++i) {
        SDL_Rect bounds{};
        if (SDL_GetDisplayBounds(i, &bounds) == 0 && x >= bounds.x && x < bounds.x + bounds.w && y >= bounds.y &&
            y < bounds.y + bounds.h)
            return i;
    }
    return -1;
}

// Which display the window system is: the driver and the display's name.
std::string displayName() {
    const char* driver = SDL_GetCurrentVideoDriver();
    std::string name = driver ? driver : "";
    const char* variable = name == "wayland" ? "WAYLAND_DISPLAY" : "DISPLAY";
    if (const char* value = std::getenv(variable)) name += std::string(" ") + value;
    return name;
}

}  // namespace

SDL_Window* WindowGeometry::open(const char* title) {
    chooseFirstPlace();
    // High-density displays draw the picture in their own pixels: a whole
    // scale there is as crisp as anywhere.
    const Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    const int x = windowedPlaced_ ? windowedX_ : static_cast<int>(SDL_WINDOWPOS_CENTERED_DISPLAY(0));
    const int y = windowedPlaced_ ? windowedY_ : static_cast<int>(SDL_WINDOWPOS_CENTERED_DISPLAY(0));
    window_ = SDL_CreateWindow(title, x, y, windowedWidth_, windowedHeight_, flags);
    if (!window_) throw HostFailure(std::string("cannot open the window: ") + SDL_GetError());
    fitToPixels();
    return window_;
}

// Where the window's pixels are smaller than the desktop's, the scale
// counts the window's pixels.
// The window's real frame, now that it is known, may leave room for
// another scale than the guess did.
void WindowGeometry::fitToPixels() {
    int pixelWidth = 0, pixelHeight = 0;
    SDL_GetWindowSizeInPixels(window_, &pixelWidth, &pixelHeight);
    const double ratio = static_cast<double>(pixelWidth) / windowedWidth_;
    frame_ = frameOf(window_);
    const int scale = firstScale(ratio);
    if (ratio > 1 || scale * kScreenWidth != windowedWidth_) {
        windowedWidth_ = static_cast<int>(kScreenWidth * scale / ratio + 0.5);
        windowedHeight_ = static_cast<int>(kScreenHeight * scale / ratio + 0.5);
        SDL_SetWindowSize(window_, windowedWidth_, windowedHeight_);
        if (!windowedPlaced_) {
            const int centred = static_cast<int>(SDL_WINDOWPOS_CENTERED_DISPLAY(firstDisplay_));
            SDL_SetWindowPosition(window_, centred, centred);
        }
    }
    // Never smaller than the picture at scale 1: every size shows a whole scale.
    SDL_SetWindowMinimumSize(window_, static_cast<int>(kScreenWidth / ratio + 0.5),
                             static_cast<int>(kScreenHeight / ratio + 0.5));
    if (scale < options_.scale && !options_.quiet)
        writeTerminalLine("a window of scale " + std::to_string(options_.scale) + " does not fit the display; scale " +
                          std::to_string(scale) + " does");
}

void WindowGeometry::chooseFirstPlace() {
    displayName_ = displayName();
    std::optional<WindowState> kept;
    if (!options_.stateFile.empty()) {
        std::string problem;
        kept = readWindowState(options_.stateFile, problem);
        if (!problem.empty() && !options_.quiet) writeTerminalLine(problem);
    }
    // Kept for another display, or for a place no display shows now: not ours.
    if (kept && kept->display != displayName_) kept.reset();
    int display = 0;
    if (kept) {
        const int found = displayAt(kept->x + kScreenWidth / 2, kept->y + kScreenHeight / 2);
        if (found < 0) kept.reset();
        else display = found;
    }
    firstDisplay_ = display;
    wantedScale_ = options_.scale > 0 ? options_.scale : kept ? kept->scale : 0;
    const int scale = firstScale(1);
    windowedWidth_ = kScreenWidth * scale;
    windowedHeight_ = kScreenHeight * scale;
    if (kept) {
        windowedX_ = kept->x;
        windowedY_ = kept->y;
        windowedPlaced_ = true;
    }
    startFullscreen_ = options_.fullscreen.value_or(kept && kept->fullscreen);
}

int WindowGeometry::firstScale(double pixelRatio) const {
    const int fits = fittingScale(firstDisplay_, pixelRatio, frame_);
    return wantedScale_ > 0 ? std::min(wantedScale_, fits) : fits;
}

void WindowGeometry::keepState() {
    if (options_.stateFile.empty() || !window_) return;
    if (!fullscreen_) {
        // A resize or move the window system has made but the shell has not
        // read yet (the user let go and closed at once) still counts.
        SDL_PumpEvents();
        SDL_GetWindowPosition(window_, &windowedX_, &windowedY_);
        SDL_GetWindowSize(window_, &windowedWidth_, &windowedHeight_);
    }
    WindowState state;
    state.display = displayName_;
    // The place of the window manager's frame: a new window asking for it
    // gets its frame put there. Fullscreen has none; the window had.
    int top = windowedFrameTop_, left = windowedFrameLeft_;
    if (!fullscreen_ && SDL_GetWindowBordersSize(window_, &top, &left, nullptr, nullptr) != 0) top = left = 0;
    // In the window's pixels, as the scale is given.
    int pixelWidth = windowedWidth_, pixelHeight = windowedHeight_;
    if (!fullscreen_) SDL_GetWindowSizeInPixels(window_, &pixelWidth, &pixelHeight);
    state.scale = std::max(1, std::min(pixelWidth / kScreenWidth, pixelHeight / kScreenHeight));
    state.x = windowedX_ - left;
    state.y = windowedY_ - top;
    state.fullscreen = fullscreen_;
    if (const std::string error = writeWindowState(options_.stateFile, state); !error.empty())
        writeTerminalLine(error);
}

// With a window manager, it is asked for fullscreen. Without one nothing
// would answer, and SDL would draw for a size the window never gets: the
// window is made borderless and laid over the display.
bool WindowGeometry::enterFullscreen() {
    if (fullscreen_) return false;
    SDL_GetWindowPosition(window_, &windowedX_, &windowedY_);
    windowedPlaced_ = true;
    SDL_GetWindowSize(window_, &windowedWidth_, &windowedHeight_);
    if (SDL_GetWindowBordersSize(window_, &windowedFrameTop_, &windowedFrameLeft_, nullptr, nullptr) != 0)
        windowedFrameTop_ = windowedFrameLeft_ = 0;
    coverFullscreen_ = !hasWindowManager(window_);
    if (coverFullscreen_) {
        int display = SDL_GetWindowDisplayIndex(window_);
        SDL_Rect bounds{};
        if (display < 0 || SDL_GetDisplayBounds(display, &bounds) != 0) return false;
        SDL_SetWindowBordered(window_, SDL_FALSE);
        SDL_SetWindowPosition(window_, bounds.x, bounds.y);
        SDL_SetWindowSize(window_, bounds.w, bounds.h);
        SDL_RaiseWindow(window_);
    } else if (SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
        return false;
    }
    fullscreen_ = true;
    return true;
}

bool WindowGeometry::leaveFullscreen() {
    if (!fullscreen_) return false;
    if (coverFullscreen_) SDL_SetWindowBordered(window_, SDL_TRUE);
    else SDL_SetWindowFullscreen(window_, 0);
    SDL_SetWindowSize(window_, windowedWidth_, windowedHeight_);
    SDL_SetWindowPosition(window_, windowedX_, windowedY_);
    fullscreen_ = false;
    coverFullscreen_ = false;
    return true;
}

std::optional<WindowPlace> WindowGeometry::place() const {
    if (!window_) return std::nullopt;
    WindowPlace place;
    SDL_GetWindowPosition(window_, &place.x, &place.y);
    SDL_GetWindowSize(window_, &place.width, &place.height);
    // As a new window asks for its place: a window manager puts its frame
    // there, and a frame like this window's puts the window where this is.
    int top = 0, left = 0;
    if (SDL_GetWindowBordersSize(window_, &top, &left, nullptr, nullptr) == 0) {
        place.x -= left;
        place.y -= top;
    }
    return place;
}

}  // namespace host
