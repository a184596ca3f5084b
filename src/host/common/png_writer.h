#pragma once
// PNG files of rendered screens: 8-bit RGB, no filtering, a fixed
// compression level and no time chunk, so one picture always gives the same
// bytes.
#include <cstdint>
#include <filesystem>
#include <vector>

#include "host/common/result.h"
#include "host/common/screen_render.h"

namespace host {

std::vector<std::uint8_t> encodePng(const RgbImage& image);
// Writes the file as a whole (host/system/replaced_file.h): the earlier
// file of that name, or the whole new one.
Result<void> writePng(const RgbImage& image, const std::filesystem::path& path);

}  // namespace host
