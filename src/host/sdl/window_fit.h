#pragma once
// How large a window may be on a display: the largest whole multiple of
// 640 x 480 whose window, with the title bar and borders a window manager
// adds, fits the display's usable area (at least 1).
namespace host {

// Room for the title bar and borders the window manager adds.
constexpr int kDecorationWidth = 16;
constexpr int kDecorationHeight = 64;

int largestFittingScale(int usableWidth, int usableHeight);

}  // namespace host
