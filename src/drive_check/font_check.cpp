// The fonts: both must be there; the one every text is drawn with is read
// as the renderer reads it, record by record.
#include <cstdint>
#include <fstream>
#include <iterator>

#include "drive_check/checks.h"

namespace drive_check {

namespace {

constexpr int kFirstCode = 33;
constexpr int kLastPrintable = 126;
constexpr int kLastCode = 255;
// Glyphs of more strips than this are taller than the screen.
constexpr int kMostStrips = 30;
// A pen advance beyond this runs off the screen at the second character.
constexpr int kLongestAdvance = 640;

class Records {
public:
    explicit Records(std::string bytes) : bytes_(std::move(bytes)) {}
    // Record n (from 1), 0 past the end of the file, as the renderer reads it.
    std::int16_t at(long n) const {
        const auto offset = static_cast<std::size_t>(2 * (n - 1));
        if (n < 1 || offset >= bytes_.size()) return 0;
        const auto low = static_cast<std::uint8_t>(bytes_[offset]);
        const auto high = offset + 1 < bytes_.size() ? static_cast<std::uint8_t>(bytes_[offset + 1]) : 0;
        return static_cast<std::int16_t>(low | high << 8);
    }
    long count() const { return static_cast<long>((bytes_.size() + 1) / 2); }

private:
    std::string bytes_;
};

std::string characterName(int code) {
    const std::string number = "code " + std::to_string(code);
    if (code >= 127) return number;
    std::string name = "'";
    name += static_cast<char>(code);
    name += "' (";
    name += number;
    name += ")";
    return name;
}

// What is wrong with the font, empty when nothing.
std::string fontDamage(const Records& font) {
    if (font.count() < 4) return "the file is too short for a font: it holds no glyph index";
    const int strips = font.at(1);
    if (strips < 1) return "record 1 (the strips of a glyph) is " + std::to_string(strips) + ": no text can be drawn";
    if (strips > kMostStrips)
        return "record 1 makes every glyph " + std::to_string(16 * strips) + " pixels high, taller than the screen";
    for (int record : {2, 3}) {
        const int advance = font.at(record);
        if (advance < -kLongestAdvance || advance > kLongestAdvance)
            return "record " + std::to_string(record) + " (a pen advance) is " + std::to_string(advance) +
                   ": a text runs off the screen, and the shell ends with \"Overflow\"";
    }
    // The glyph index runs from record 4 to the record before the first
    // glyph's columns.
    const long firstData = font.at(4);
    if (firstData < 5 || firstData > font.count())
        return "record 4 (where the first glyph begins) is " + std::to_string(firstData) + ": the index is damaged";
    const int lastCode = static_cast<int>(std::min<long>(kLastCode, firstData + 27));
    if (lastCode < kLastPrintable)
        return "the index ends at " + characterName(lastCode) + ": the characters after it are drawn from other data";
    for (int code = kFirstCode; code <= lastCode; ++code) {
        const long start = font.at(code - 29);
        const long end = font.at(code - 28);
        if (start < firstData || end < start || end > font.count() + 1)
            return "the glyph of " + characterName(code) + " lies outside the file (records " + std::to_string(start) +
                   " to " + std::to_string(end) + ")";
        if ((end - start) % strips != 0)
            return "the glyph of " + characterName(code) + " is not a whole number of columns";
    }
    return {};
}

}  // namespace

void checkFonts(Context& context, const std::string& homeDir) {
    const std::string drawingFont = homeDir + "Plume.qbf";
    if (std::optional<std::filesystem::path> hostPath = context.findFile(drawingFont, "at start")) {
        std::ifstream in(*hostPath, std::ios::binary);
        const std::string damage = fontDamage(Records({std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()}));
        if (!damage.empty())
            context.report(drawingFont, 0, "the font is damaged: " + damage,
                           "make it again with font-maker (see fonts.md in tessarin's documentation), or copy it from the "
                           "demo drive");
    }
    // The second font is opened, never drawn with.
    context.findFile(homeDir + "impact.qbf", "at start");
}

}  // namespace drive_check
