/*
 * Packs a glyph table into the byte image of a .qbf font. encodeQbf first adds up the strips to
 * see whether the records can be numbered, then lays out header, index and strips as 16-bit
 * records, and last turns these into bytes. The index is computed before any strip is stored, so
 * both passes must visit the codes in the same order.
 */
#include "qbf_font.h"

#include <cassert>
#include <string>

namespace fontmaker {

namespace {

// Code c's index entry is record c - 29, so the entries of codes 33 to 256
// (256 closing the last glyph) fill records 4 to 227.
constexpr int kIndexEntries = kLastGlyphCode + 1 - kFirstGlyphCode + 1;
// 255 + 1 - 33 + 1 gives 224 index entries, so the first strip lands in record 228.
constexpr int kFirstDataRecord = 3 + kIndexEntries + 1;

}  // namespace

FontTooLarge::FontTooLarge(long recordCount)
    : std::runtime_error("the glyphs need " + std::to_string(recordCount) +
                         " records, but a .qbf font holds fewer than " + std::to_string(kMaxRecordNumber) +
                         "; choose a smaller --size or fewer --strips"),
      recordCount_(recordCount) {}

std::vector<std::uint8_t> encodeQbf(const QbfHeader& header, const GlyphTable& glyphs) {
    long dataRecords = 0;
    for (int code = kFirstGlyphCode; code <= kLastGlyphCode; ++code) {
        assert(glyphs[code].strips.size() ==
                   static_cast<std::size_t>(glyphs[code].columnCount) * header.stripCount &&
               "a glyph's strips must fill its columns");
        dataRecords += static_cast<long>(glyphs[code].strips.size());
    }
    const long recordCount = kFirstDataRecord - 1 + dataRecords;
    // With 227 records before the strips, at most 32539 strips fit: the closing index entry is
    // then exactly 32767.
    if (recordCount + 1 > kMaxRecordNumber) throw FontTooLarge(recordCount);

    std::vector<std::int16_t> records;
    records.reserve(static_cast<std::size_t>(recordCount));
    records.push_back(static_cast<std::int16_t>(header.stripCount));
    records.push_back(static_cast<std::int16_t>(header.blankAdvance));
    records.push_back(static_cast<std::int16_t>(header.glyphSpacing));
    long next = kFirstDataRecord;
    for (int code = kFirstGlyphCode; code <= kLastGlyphCode + 1; ++code) {
        records.push_back(static_cast<std::int16_t>(next));
        // Code 256 only gets the closing entry; the table ends at 255. A glyph without strips
        // leaves two equal entries.
        if (code <= kLastGlyphCode) next += static_cast<long>(glyphs[code].strips.size());
    }
    for (int code = kFirstGlyphCode; code <= kLastGlyphCode; ++code)
        for (std::uint16_t strip : glyphs[code].strips) records.push_back(static_cast<std::int16_t>(strip));

    std::vector<std::uint8_t> bytes;
    bytes.reserve(records.size() * 2);
    for (std::int16_t record : records) {
        // The bits of a strip survive the signed detour: 0x8001 is written as 01 80.
        const auto value = static_cast<std::uint16_t>(record);
        bytes.push_back(static_cast<std::uint8_t>(value & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(value >> 8));
    }
    return bytes;
}

}  // namespace fontmaker
