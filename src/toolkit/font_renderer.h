#pragma once
// Bitmap fonts in .qbf files: 16-bit little-endian records, three header
// records (stripCount, blankAdvance, glyphSpacing), a glyph index from
// record 4 (code c at record c - 29) and the glyphs' columns.
#include <cstdint>
#include <string>

// Binds the font file to `fontNumber`, which is also its file number.
void LoadFont(const std::string& fileName, std::int16_t fontNumber);

// Draws `text` with its top-left at (x, y); transparent: only glyph pixels
// are painted. `columnGap` blank pixels follow every drawn column.
void DrawText(const std::string& text, std::int16_t x, std::int16_t y, std::int16_t colour, std::int16_t fontNumber,
              std::int16_t columnGap);
// How many pixels `text` covers to the right of its x when drawn as above:
// up to and including its last drawn column; 0 when nothing is drawn.
std::int16_t TextWidth(const std::string& text, std::int16_t fontNumber, std::int16_t columnGap);
