#pragma once
// Renders the characters of a font file (TrueType, OpenType, or a bitmap font
// such as BDF or PCF) through FreeType into monochrome glyph columns of
// 16 x stripCount pixels.
#include <memory>
#include <optional>
#include <string>

#include "glyph.h"

namespace fontmaker {

// How grey levels become ink.
enum class InkRule {
    MonochromeHinting,  // FreeType's monochrome rendering with the font's hints
    GreyThreshold,      // anti-aliased rendering, ink where the coverage reaches the threshold
};

struct RasterSettings {
    int sizePixels = 14;  // em size; a bitmap font uses its strike nearest to it
    int widthPixels = 0;  // horizontal em size of a scalable font, narrower for a condensed cut; 0: sizePixels
    int stripCount = 1;
    int baselineRow = 13;  // row of the column the baseline runs under: ink sits on rows above it
    InkRule inkRule = InkRule::MonochromeHinting;
    int greyThreshold = 128;  // coverage 0-255, for InkRule::GreyThreshold
};

struct RenderedGlyph {
    Glyph glyph;              // the ink columns only, empty columns trimmed
    int advancePixels = 0;    // the font's pen advance at this size
    bool clipped = false;     // ink fell outside the glyph's rows
};

class GlyphRasteriser {
public:
    // Throws std::runtime_error when the font cannot be opened or sized.
    GlyphRasteriser(const std::string& fontPath, const RasterSettings& settings);
    ~GlyphRasteriser();
    GlyphRasteriser(const GlyphRasteriser&) = delete;
    GlyphRasteriser& operator=(const GlyphRasteriser&) = delete;

    // Nothing when the font has no glyph for the character.
    std::optional<RenderedGlyph> render(char32_t character) const;

private:
    struct FreeType;
    std::unique_ptr<FreeType> freeType_;
    RasterSettings settings_;
};

}  // namespace fontmaker
