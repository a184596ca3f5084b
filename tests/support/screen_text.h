#pragma once
// Reads back text drawn with the fixture drive's codeFont().
#include <string>

#include "host/common/screen_render.h"

namespace test {

// The text whose first glyph column is at (x, y) in palette colour
// `colour`: one column per character, a blank where three empty columns
// stand between two glyphs; stops at the first run of more than three.
std::string readCodeText(const host::RgbImage& image, int x, int y, int colour);

}  // namespace test
