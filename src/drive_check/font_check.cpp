// The fonts: both must be there; the one every text is drawn with is read
// as the renderer reads it, record by record, and the links' captions are
// measured in it as the renderer draws them.
#include <cstdint>
#include <system_error>

#include "drive_check/checks.h"
#include "platform/dos_services.h"

namespace drive_check {

namespace {

constexpr int kFirstCode = 33;
constexpr int kLastPrintable = 126;
constexpr int kLastCode = 255;
// Glyphs of more strips than this are taller than the screen.
constexpr int kMostStrips = 30;
// A pen advance beyond this runs off the screen at the second character.
constexpr int kLongestAdvance = 640;
// The renderer's fonts are open under their font numbers; the check uses
// the drawing font's.
constexpr std::int16_t kFontNumber = 2;

// A link's button on the desktop: 140 pixels wide, the caption 28 - 15
// pixels in from its left edge, one more when pressed.
constexpr int kButtonWidth = 140;
constexpr int kCaptionInset = 140 / 5 - 15;

// The font file opened as the renderer opens it (records of two bytes),
// each record read with ReadRecord: 0 past the end of the file.
class Records {
public:
    Records(const std::string& dosPath, const std::filesystem::path& hostPath) {
        std::error_code error;
        const auto bytes = std::filesystem::file_size(hostPath, error);
        count_ = error ? 0 : static_cast<long>((bytes + 1) / 2);
        OpenFile(dosPath, kFontNumber, FileMode::Record, 2);
    }
    ~Records() {
        try {
            CloseFile(kFontNumber);
        } catch (const FatalFailure&) {
            // A file only read has nothing to lose at its close.
        }
    }
    Records(const Records&) = delete;
    Records& operator=(const Records&) = delete;

    std::int16_t at(long n) const {
        if (n < 1 || n > count_) return 0;
        const std::string bytes = ReadRecord(kFontNumber, static_cast<std::int32_t>(n), 2);
        return static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[0]) | static_cast<std::uint8_t>(bytes[1]) << 8);
    }
    long count() const { return count_; }

private:
    long count_ = 0;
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

// The offset from the text's x of the last column DrawText paints for
// `text` (column gap 0), the same walk over the glyphs; -1 for none.
long lastColumn(const Records& font, const std::string& text) {
    const std::int16_t strips = font.at(1);
    const std::int16_t blankAdvance = font.at(2);
    const std::int16_t glyphSpacing = font.at(3);
    long pen = 0;
    long last = -1;
    for (unsigned char c : text) {
        const int k = c - 29;
        if (k <= 3) {
            pen += blankAdvance;
            continue;
        }
        const std::int16_t start = font.at(k);
        const std::int16_t end = font.at(k + 1);
        if (strips > 0 && start > 0) {
            for (long d = start; d <= end - 1; d += strips) {
                last = pen;
                pen += 1;
            }
        }
        pen += glyphSpacing;
    }
    return last;
}

}  // namespace

bool checkFonts(Context& context, const std::string& homeDir) {
    const std::string drawingFont = homeDir + "Plume.qbf";
    bool measurable = false;
    if (std::optional<std::filesystem::path> hostPath = context.findFile(drawingFont, "at start")) {
        try {
            const Records font(drawingFont, *hostPath);
            const std::string damage = fontDamage(font);
            measurable = damage.empty();
            if (!damage.empty())
                context.report(drawingFont, 0, "the font is damaged: " + damage,
                               "make it again with font-maker (see fonts.md in tessarin's documentation), or copy it "
                               "from the demo drive");
        } catch (const FatalFailure& failure) {
            context.report(drawingFont, 0,
                           std::string("the shell cannot read the font: it ends at start with \"") + failure.message() +
                               "\"",
                           "make it readable, or copy it from the demo drive");
        }
    }
    // The second font is opened, never drawn with.
    context.findFile(homeDir + "impact.qbf", "at start");
    return measurable;
}

void checkCaptions(Context& context, const std::string& homeDir) {
    const std::string drawingFont = homeDir + "Plume.qbf";
    const platform::DosDrives::Resolved file = context.drives.resolve(drawingFont);
    try {
        const Records font(drawingFont, file.hostPath);
        for (const Context::Caption& caption : context.captions) {
            const long last = lastColumn(font, caption.text);
            if (last < 0) continue;
            // Relative to the button's left edge; the pressed caption stands
            // one pixel further right, and the right edge is the button's.
            const long pressedLast = kCaptionInset + last + 1;
            const long over = pressedLast - (kButtonWidth - 1);
            if (over <= 0) continue;
            context.report(caption.file, caption.line,
                           "the caption \"" + caption.text + "\" is " + std::to_string(over) +
                               (over == 1 ? " pixel" : " pixels") +
                               " wider than its button: it runs over the button's right edge",
                           "shorten the caption");
        }
    } catch (const FatalFailure&) {
        // The font was reported already.
    }
}

}  // namespace drive_check
