/*
 * Both readers turn each pixel column back into the character code it was drawn from, top pixel
 * first, and take the empty columns between as spacing. They differ in the rows they read and in
 * how many empty columns make a blank.
 */
#include "support/screen_text.h"

#include "support/png_reader.h"

namespace test {

std::string readCodeText(const host::RgbImage& image, int x, int y, int colour) {
    std::string text;
    int emptyRun = 0;
    for (int column = x; column < image.width; ++column) {
        unsigned value = 0;
        // Row 0 is the highest bit of 16: pixels in rows 9 and 15 give 0x40 + 0x01, the letter A.
        for (int row = 0; row < 16 && y + row < image.height; ++row)
            if (paletteIndexAt(image, column, y + row) == colour) value |= 0x8000u >> row;
        if (value == 0) {
            if (++emptyRun > 3) break;
            continue;
        }
        if (!text.empty() && emptyRun == 3) text.push_back(' ');
        emptyRun = 0;
        text.push_back(static_cast<char>(value));
    }
    return text;
}

std::string readDialogText(const host::RgbImage& image, int x, int y, int colour, ColumnGap gap) {
    // Three empty columns make a blank, or four in a title; one more ends the text.
    const int glyphRun = gap == ColumnGap::Title ? 2 : 1, blankRun = glyphRun + 2;
    std::string text;
    int emptyRun = 0;
    for (int column = x; column < image.width; ++column) {
        unsigned code = 0;
        for (int row = 8; row < 16 && y + row < image.height; ++row)
            if (paletteIndexAt(image, column, y + row) == colour) code |= 0x80u >> (row - 8);
        if (code == 0) {
            if (++emptyRun > blankRun) break;
            continue;
        }
        if (!text.empty() && emptyRun == blankRun) text.push_back(' ');
        emptyRun = 0;
        text.push_back(static_cast<char>(code));
    }
    return text;
}

}  // namespace test
