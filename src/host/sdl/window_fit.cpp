/*
 * Divides the usable area, less the frame, by the picture; the tighter side decides.
 */
#include "host/sdl/window_fit.h"

#include <algorithm>

#include "host/sdl/picture_area.h"

namespace host {

int largestFittingScale(int usableWidth, int usableHeight, const FrameExtents& frame) {
    const int sides = std::max(0, frame.left - kSideSlack) + std::max(0, frame.right - kSideSlack);
    // 1920 x 1080 with the guessed frame: min(3, 1016 / 480) gives 2.
    const int scale =
        std::min((usableWidth - sides) / kPictureWidth, (usableHeight - frame.top - frame.bottom) / kPictureHeight);
    return std::max(1, scale);
}

}  // namespace host
