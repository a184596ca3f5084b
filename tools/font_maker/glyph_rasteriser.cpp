/*
 * Draws single characters with FreeType and repacks them as 16-pixel strips. The constructor opens
 * the font and fixes its size once; each render then loads a glyph into the face's one glyph slot,
 * places its pixels relative to the baseline row and trims empty columns at both sides. Because
 * that slot is shared, renders on one object must not overlap.
 */
#include "glyph_rasteriser.h"

#include "common/font_face.h"

#include <cstdlib>
#include <stdexcept>

namespace fontmaker {

struct GlyphRasteriser::FreeType : tools::FontFace {
    using FontFace::FontFace;
};

namespace {

constexpr int kStripHeight = 16;

// Needs at least one strike; of two equally near, the earlier one is kept.
int nearestStrike(FT_Face face, int sizePixels) {
    int best = 0;
    for (int i = 1; i < face->num_fixed_sizes; ++i)
        if (std::abs(face->available_sizes[i].height - sizePixels) <
            std::abs(face->available_sizes[best].height - sizePixels))
            best = i;
    return best;
}

bool isInk(const FT_Bitmap& bitmap, unsigned row, unsigned column, int greyThreshold) {
    // The signed cast keeps a negative pitch from turning into a huge unsigned offset.
    const unsigned char* line = bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch;
    // Eight pixels to a byte, leftmost in the top bit: column 10 is bit 5 of byte 1.
    if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) return (line[column / 8] >> (7 - column % 8)) & 1;
    return line[column] >= greyThreshold;
}

}  // namespace

GlyphRasteriser::GlyphRasteriser(const std::string& fontPath, const RasterSettings& settings)
    : freeType_(std::make_unique<FreeType>(fontPath)), settings_(settings) {
    FT_Face face = freeType_->face;
    FT_Error error = 0;
    // A width of 0 makes FreeType use the height for both.
    if (FT_IS_SCALABLE(face))
        error = FT_Set_Pixel_Sizes(face, static_cast<FT_UInt>(settings.widthPixels),
                                   static_cast<FT_UInt>(settings.sizePixels));
    else if (face->num_fixed_sizes > 0)
        error = FT_Select_Size(face, nearestStrike(face, settings.sizePixels));
    else
        error = 1;
    if (error != 0) throw std::runtime_error("cannot size the font " + fontPath);
}

GlyphRasteriser::~GlyphRasteriser() = default;

std::optional<RenderedGlyph> GlyphRasteriser::render(char32_t character) const {
    FT_Face face = freeType_->face;
    const FT_UInt glyphIndex = FT_Get_Char_Index(face, character);
    if (glyphIndex == 0) return std::nullopt;
    const FT_Int32 flags = settings_.inkRule == InkRule::MonochromeHinting
                               ? FT_LOAD_RENDER | FT_LOAD_TARGET_MONO
                               : FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT;
    if (FT_Load_Glyph(face, glyphIndex, flags) != 0) return std::nullopt;
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    if (bitmap.pixel_mode != FT_PIXEL_MODE_MONO && bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) return std::nullopt;

    RenderedGlyph rendered;
    // The advance is in 64ths of a pixel; adding 32 rounds to the nearest, so 608 (9.5 pixels)
    // gives 10.
    rendered.advancePixels = static_cast<int>((slot->advance.x + 32) >> 6);

    const int stripCount = settings_.stripCount;
    const int heightPixels = kStripHeight * stripCount;
    // bitmap_top counts upwards from the baseline: with baseline row 13 and a top of 10, the
    // bitmap starts at row 3.
    const int topRow = settings_.baselineRow - slot->bitmap_top;
    int firstInk = -1, lastInk = -1;
    std::vector<std::uint16_t> strips(static_cast<std::size_t>(bitmap.width) * stripCount, 0);
    for (unsigned column = 0; column < bitmap.width; ++column) {
        for (unsigned row = 0; row < bitmap.rows; ++row) {
            if (!isInk(bitmap, row, column, settings_.greyThreshold)) continue;
            const int y = topRow + static_cast<int>(row);
            if (y < 0 || y >= heightPixels) {
                rendered.clipped = true;
                continue;
            }
            std::uint16_t& strip = strips[column * stripCount + y / kStripHeight];
            // With two strips, y 20 falls in the second strip as 0x8000 >> 4.
            strip = static_cast<std::uint16_t>(strip | (0x8000u >> (y % kStripHeight)));
            if (firstInk < 0) firstInk = static_cast<int>(column);
            lastInk = static_cast<int>(column);
        }
    }
    // Clipped pixels do not widen the ink range. Without ink, as for a space, the glyph keeps 0
    // columns but its advance is still returned.
    if (firstInk >= 0) {
        rendered.glyph.columnCount = lastInk - firstInk + 1;
        rendered.glyph.strips.assign(strips.begin() + firstInk * stripCount,
                                     strips.begin() + (lastInk + 1) * stripCount);
    }
    return rendered;
}

}  // namespace fontmaker
