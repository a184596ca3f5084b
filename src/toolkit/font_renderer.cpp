/*
 * Draws and measures text by reading the font file record by record. LoadFont has to open the file
 * first, because the font number is the file number in each later read. DrawText and TextWidth
 * both run WalkColumns with their own callback, so a measured width follows the same pen positions
 * as the drawing.
 */
#include "toolkit/font_renderer.h"

#include "platform/dos_services.h"

namespace {

// Records count from 1, so a lower number reads as 0. The casts to unsigned stop a byte such as
// 0xFF from spreading its sign over the other half.
std::int16_t readFontRecord(std::int16_t fontNumber, std::int32_t record) {
    if (record < 1) return 0;
    std::string bytes = ReadRecord(fontNumber, record, 2);
    return static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[0]) |
                                     static_cast<std::uint8_t>(bytes[1]) << 8);
}

}  // namespace

void LoadFont(const std::string& fileName, std::int16_t fontNumber) {
    OpenFile(fileName, fontNumber, FileMode::Record, 2);
}

namespace {

// Walks the text's glyph columns from pen position 0, calling
// column(pen, firstRecord, stripCount) for each; returns the pen after
// the last character.
template <typename Column>
long WalkColumns(const std::string& text, std::int16_t fontNumber, std::int16_t columnGap, Column&& column) {
    const std::int16_t stripCount = readFontRecord(fontNumber, 1);
    const std::int16_t blankAdvance = readFontRecord(fontNumber, 2);
    const std::int16_t glyphSpacing = readFontRecord(fontNumber, 3);

    long pen = 0;
    for (unsigned char c : text) {
        // 'A' is code 65, so its index is record 36 and its end is record 37. Codes up to 32 would
        // land on the header records and advance as blanks instead.
        const int k = c - 29;
        if (k <= 3) {
            pen += blankAdvance;
            continue;
        }
        const std::int16_t start = readFontRecord(fontNumber, k);
        const std::int16_t end = readFontRecord(fontNumber, k + 1);
        // A damaged font (no strips, an index running backwards or off the
        // file, where records read as 0) gives a glyph without columns.
        if (stripCount > 0 && start > 0) {
            // The end is exclusive: with one strip, start 100 and end 103 give columns 100, 101
            // and 102.
            for (long d = start; d <= end - 1; d += stripCount) {
                column(pen, d, stripCount);
                pen += columnGap + 1;
            }
        }
        pen += glyphSpacing;
    }
    return pen;
}

}  // namespace

void DrawText(const std::string& text, std::int16_t x, std::int16_t y, std::int16_t colour, std::int16_t fontNumber,
              std::int16_t columnGap) {
    WalkColumns(text, fontNumber, columnGap, [&](long pen, long d, std::int16_t stripCount) {
        const std::int16_t column = CheckedInteger(x + pen);
        for (int i = 0; i < stripCount; ++i) {
            const std::int16_t top = CheckedInteger(y + 16L * i);
            // The record is the line's 16-bit pattern, one bit for each pixel of the strip.
            DrawLine(column, top, column, CheckedInteger(top + 15L), colour,
                     readFontRecord(fontNumber, static_cast<std::int32_t>(d + i)));
        }
    });
}

std::int16_t TextWidth(const std::string& text, std::int16_t fontNumber, std::int16_t columnGap) {
    long width = 0;
    // The last call wins, which leaves out the gap and spacing after the final column.
    WalkColumns(text, fontNumber, columnGap, [&](long pen, long, std::int16_t) { width = pen + 1; });
    return CheckedInteger(width);
}
