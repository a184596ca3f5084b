#pragma once
// PNG files of rendered screens: 8-bit RGB, no filtering, a fixed
// compression level and no time chunk, so one picture always gives the same
// bytes.
#include <cstdint>
#include <filesystem>
#include <vector>

#include "host/common/screen_render.h"

namespace host {

std::vector<std::uint8_t> encodePng(const RgbImage& image);
// Returns false when the file could not be written.
bool writePng(const RgbImage& image, const std::filesystem::path& path);

}  // namespace host
