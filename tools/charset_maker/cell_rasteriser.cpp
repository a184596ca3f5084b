/*
 * Turns a font's glyphs into fixed cells: the constructor opens the face and settles its size and
 * ascent once, and render relies on both for each character. Rendering goes through the face's one
 * glyph slot, which the next call overwrites, so the pixels are copied into a cell of their own.
 */
#include "cell_rasteriser.h"

#include "common/font_face.h"

#include <cstdlib>
#include <stdexcept>

namespace charset {

struct CellRasteriser::FreeType : tools::FontFace {
    using FontFace::FontFace;
};

namespace {

// The strike closest to 16 pixels high: a bitmap font may hold several.
int closestStrike(FT_Face face) {
    // Ties keep the earlier strike: heights 14 and 18 are both 2 away, so whichever comes first
    // wins.
    int best = 0;
    for (int i = 1; i < face->num_fixed_sizes; ++i) {
        int distance = std::abs(face->available_sizes[i].height - kCellHeight);
        int bestDistance = std::abs(face->available_sizes[best].height - kCellHeight);
        if (distance < bestDistance) best = i;
    }
    return best;
}

}  // namespace

CellRasteriser::CellRasteriser(const std::string& fontPath) : freeType_(std::make_unique<FreeType>(fontPath)) {
    FT_Face face = freeType_->face;
    // Bitmap strikes are selected, not scaled; a face without them is scaled, where width 0 means
    // the same as the height.
    if (face->num_fixed_sizes > 0) {
        if (FT_Select_Size(face, closestStrike(face)) != 0)
            throw std::runtime_error("cannot select a bitmap size of " + fontPath);
    } else if (FT_Set_Pixel_Sizes(face, 0, kCellHeight) != 0) {
        throw std::runtime_error("cannot size the font " + fontPath);
    }
    // FreeType gives the ascender in 1/64 pixels, so 768 becomes 12. An ascent outside 1 to 16
    // would misplace the baseline and is replaced by 12.
    ascentPixels_ = static_cast<int>(face->size->metrics.ascender >> 6);
    if (ascentPixels_ <= 0 || ascentPixels_ > kCellHeight) ascentPixels_ = kCellHeight * 3 / 4;
}

CellRasteriser::~CellRasteriser() = default;

std::optional<Cell> CellRasteriser::render(char32_t character) const {
    FT_Face face = freeType_->face;
    FT_UInt glyphIndex = FT_Get_Char_Index(face, character);
    // Index 0 is the font's missing-glyph picture, which must not pass for the character.
    if (glyphIndex == 0) return std::nullopt;
    if (FT_Load_Glyph(face, glyphIndex, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0) return std::nullopt;
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    if (bitmap.pixel_mode != FT_PIXEL_MODE_MONO) return std::nullopt;

    Cell cell{};
    // With an ascent of 12 and a bitmap reaching 10 rows above the baseline, drawing starts at row
    // 2; whatever falls outside the cell is clipped.
    const int top = ascentPixels_ - slot->bitmap_top;
    for (unsigned row = 0; row < bitmap.rows; ++row) {
        const int y = top + static_cast<int>(row);
        if (y < 0 || y >= kCellHeight) continue;
        const unsigned char* line = bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch;
        for (unsigned column = 0; column < bitmap.width; ++column) {
            const int x = slot->bitmap_left + static_cast<int>(column);
            if (x < 0 || x >= kCellWidth) continue;
            // Pixels are packed leftmost in the highest bit: column 10 is bit 5 of byte 1.
            if ((line[column / 8] >> (7 - column % 8)) & 1) setInk(cell, x, y);
        }
    }
    return cell;
}

}  // namespace charset
