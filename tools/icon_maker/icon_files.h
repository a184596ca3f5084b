#pragma once
// The program's icon (host/common/program_icon.h) at the sizes desktops
// look for, and as a scalable picture.
#include <string>

#include "host/common/screen_render.h"

namespace icons {

// The icon `size` x `size` pixels large: each pixel the average of the
// part of the 32 x 32 picture it covers, so whole multiples of 32 keep its
// sharp edges and other sizes (16, 24, 48) blend only where an edge falls
// inside a pixel.
host::RgbImage iconAtSize(int size);

// The 32 x 32 picture as SVG: one rectangle for each run of equal pixels
// in a row, drawn without smoothing at any size.
std::string iconSvg();

}  // namespace icons
