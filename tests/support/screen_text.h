#pragma once
// Reads back text drawn with the fixture drive's codeFont().
#include <string>

#include "host/common/screen_render.h"

namespace test {

// The text whose first glyph column is at (x, y) in palette colour
// `colour`: one column per character, a blank where three empty columns
// stand between two glyphs; stops at the first run of more than three.
std::string readCodeText(const host::RgbImage& image, int x, int y, int colour);

enum class ColumnGap { None, Title };

// The same, read from the lower half of the glyph columns only (codes
// below 256 use only those rows), so that a line drawn up to 15 pixels
// higher does not disturb it. With ColumnGap::Title every glyph column is
// followed by one more blank one, as dialog titles are drawn.
std::string readDialogText(const host::RgbImage& image, int x, int y, int colour,
                           ColumnGap gap = ColumnGap::None);

}  // namespace test
