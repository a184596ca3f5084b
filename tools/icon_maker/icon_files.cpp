#include "icon_files.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>

#include "host/common/program_icon.h"

namespace icons {

namespace {

std::size_t offsetOf(int x, int y, int width) {
    return (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3;
}

// How much of source pixel `s` falls into target pixel `t`, in units of
// 1/size of a source pixel: source pixel s spans [s * size, (s + 1) * size)
// and target pixel t spans [t * 32, (t + 1) * 32) on a common scale.
int overlap(int s, int t, int size) {
    const int begin = std::max(s * size, t * host::kIconSize);
    const int end = std::min((s + 1) * size, (t + 1) * host::kIconSize);
    return std::max(0, end - begin);
}

}  // namespace

host::RgbImage iconAtSize(int size) {
    const host::RgbImage picture = host::programIcon();
    host::RgbImage image;
    image.width = image.height = size;
    image.rgb.resize(offsetOf(0, size, size));
    // Each target pixel covers (32 / size)^2 source pixels: the weights of
    // one pixel add up to 32 * 32.
    constexpr long kWhole = static_cast<long>(host::kIconSize) * host::kIconSize;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            long sum[3] = {};
            for (int sy = y * host::kIconSize / size; sy < host::kIconSize; ++sy) {
                const int weightY = overlap(sy, y, size);
                if (weightY == 0) break;
                for (int sx = x * host::kIconSize / size; sx < host::kIconSize; ++sx) {
                    const int weightX = overlap(sx, x, size);
                    if (weightX == 0) break;
                    const std::uint8_t* pixel = &picture.rgb[offsetOf(sx, sy, picture.width)];
                    for (int c = 0; c < 3; ++c) sum[c] += static_cast<long>(pixel[c]) * weightX * weightY;
                }
            }
            std::uint8_t* out = &image.rgb[offsetOf(x, y, size)];
            for (int c = 0; c < 3; ++c) out[c] = static_cast<std::uint8_t>((sum[c] + kWhole / 2) / kWhole);
        }
    }
    return image;
}

std::string iconSvg() {
    const host::RgbImage picture = host::programIcon();
    std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 32 32\" "
                      "shape-rendering=\"crispEdges\">\n";
    for (int y = 0; y < picture.height; ++y) {
        int x = 0;
        while (x < picture.width) {
            const std::uint8_t* pixel = &picture.rgb[offsetOf(x, y, picture.width)];
            int run = 1;
            while (x + run < picture.width &&
                   std::equal(pixel, pixel + 3, &picture.rgb[offsetOf(x + run, y, picture.width)]))
                ++run;
            char rect[96];
            std::snprintf(rect, sizeof rect, "<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"1\" fill=\"#%02x%02x%02x\"/>\n",
                          x, y, run, pixel[0], pixel[1], pixel[2]);
            svg += rect;
            x += run;
        }
    }
    svg += "</svg>\n";
    return svg;
}

}  // namespace icons
