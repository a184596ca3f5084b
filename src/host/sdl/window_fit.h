#pragma once
// How large a window may be on a display: the largest whole multiple of
// 640 x 480 whose window, with the frame a window manager puts around it,
// fits the display's usable area, the work area the window manager leaves
// beside its panels (at least 1).
namespace host {

// The window manager's frame around the window, in the desktop's pixels.
struct FrameExtents {
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
};

// Before the window manager has said how large its frame is: room for a
// title bar and a bottom edge. Side borders count only where they are
// thicker than kSideSlack: a picture as wide as the work area lets a thin
// border lie just beyond the display's edge.
constexpr FrameExtents kGuessedFrame{0, 0, 56, 8};
constexpr int kSideSlack = 2;

int largestFittingScale(int usableWidth, int usableHeight, const FrameExtents& frame = kGuessedFrame);

}  // namespace host
