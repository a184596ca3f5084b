/*
 * Fits the 640 x 480 picture into a drawable and maps drawable points back through the same area,
 * so drawing and mouse agree as long as both use one PictureArea.
 */
#include "host/sdl/picture_area.h"

#include <algorithm>
#include <cmath>

namespace host {

PictureArea pictureAreaFor(int width, int height) {
    PictureArea area;
    // The default area keeps scale 1, so screenPointAt never divides by zero.
    if (width <= 0 || height <= 0) return area;
    if (width >= kPictureWidth && height >= kPictureHeight) {
        // 1920 x 1080 gives min(3, 2) = 2: 1280 x 960 at left 320, top 60.
        const int scale = std::min(width / kPictureWidth, height / kPictureHeight);
        area.width = kPictureWidth * scale;
        area.height = kPictureHeight * scale;
        area.scale = scale;
    } else {
        area.scale = std::min(static_cast<double>(width) / kPictureWidth, static_cast<double>(height) / kPictureHeight);
        // At least one pixel remains however small the drawable.
        area.width = std::max(1, static_cast<int>(std::floor(kPictureWidth * area.scale)));
        area.height = std::max(1, static_cast<int>(std::floor(kPictureHeight * area.scale)));
    }
    area.left = (width - area.width) / 2;
    area.top = (height - area.height) / 2;
    return area;
}

ScreenPoint screenPointAt(const PictureArea& area, int x, int y) {
    // Rounded toward zero, as SDL maps the mouse into a renderer's logical
    // size; the caller clamps.
    return {static_cast<int>((x - area.left) / area.scale), static_cast<int>((y - area.top) / area.scale)};
}

}  // namespace host
