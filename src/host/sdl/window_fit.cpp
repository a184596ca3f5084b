/*
 * Takes the tighter of the width and height limits, rounded down, after setting the decorations'
 * room aside.
 */
#include "host/sdl/window_fit.h"

#include <algorithm>

#include "host/sdl/picture_area.h"

namespace host {

int largestFittingScale(int usableWidth, int usableHeight) {
    const int scale =
        std::min((usableWidth - kDecorationWidth) / kPictureWidth, (usableHeight - kDecorationHeight) / kPictureHeight);
    return std::max(1, scale);
}

}  // namespace host
