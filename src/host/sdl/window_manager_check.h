#pragma once
// Whether a window manager looks after the window. Without one (a bare X
// server), nothing answers a request for fullscreen: the host then covers
// the display with a borderless window itself.
struct SDL_Window;

namespace host {

// True where the window system always manages windows (Wayland) and on an
// X server whose window manager says it is there.
bool hasWindowManager(SDL_Window* window);

}  // namespace host
