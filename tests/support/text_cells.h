#pragma once
// Reads back the characters of a text mode's screenshot (80 x 25 cells of
// the built-in 8 x 16 character set): each cell's pixels of another colour
// than its top-left one are matched against the glyphs.
#include <string>

#include "host/common/screen_render.h"

namespace test {

// Row `row` without its trailing blanks; '?' for a cell no glyph matches.
std::string readTextRow(const host::RgbImage& image, int row);
// Every row, each ended with '\n'.
std::string readTextScreen(const host::RgbImage& image);

}  // namespace test
