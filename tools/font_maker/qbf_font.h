#pragma once
// The .qbf bitmap font file: 16-bit signed little-endian records numbered
// from 1. Record 1 stripCount, 2 blankAdvance, 3 glyphSpacing; record c - 29
// the record where the columns of code c begin and record c - 28 where they
// end; then the columns, glyph after glyph.
#include <array>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "glyph.h"

namespace fontmaker {

constexpr int kFirstGlyphCode = 33;
constexpr int kLastGlyphCode = 255;
// Index entries are positive 16-bit record numbers, and the last one points
// one record past the end of the file.
constexpr int kMaxRecordNumber = 32767;

struct QbfHeader {
    int stripCount = 1;
    int blankAdvance = 4;
    int glyphSpacing = 1;
};

// Glyphs by character code; only codes kFirstGlyphCode to kLastGlyphCode are stored.
using GlyphTable = std::array<Glyph, 256>;

class FontTooLarge : public std::runtime_error {
public:
    explicit FontTooLarge(long recordCount);
    long recordCount() const { return recordCount_; }

private:
    long recordCount_;
};

// The file's bytes. Throws FontTooLarge when the glyphs need more records
// than a record number can reach.
std::vector<std::uint8_t> encodeQbf(const QbfHeader& header, const GlyphTable& glyphs);

}  // namespace fontmaker
