// The text renderer against small hand-made font files.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/dos_services.h"
#include "support/platform_fixture.h"
#include "toolkit/font_renderer.h"

namespace {

// Builds a font file: header, index for codes 33..lastCode+1, glyph columns.
std::string makeFont(int stripCount, int blankAdvance, int glyphSpacing,
                     const std::map<int, std::vector<std::uint16_t>>& glyphs, int lastCode = 126) {
    std::vector<std::int16_t> records = {static_cast<std::int16_t>(stripCount),
                                         static_cast<std::int16_t>(blankAdvance),
                                         static_cast<std::int16_t>(glyphSpacing)};
    const int indexEntries = lastCode + 1 - 33 + 1;
    int next = 4 + indexEntries;  // first record after the index
    std::vector<std::uint16_t> data;
    for (int code = 33; code <= lastCode + 1; ++code) {
        records.push_back(static_cast<std::int16_t>(next));
        auto it = glyphs.find(code);
        if (it != glyphs.end() && code <= lastCode) {
            data.insert(data.end(), it->second.begin(), it->second.end());
            next += static_cast<int>(it->second.size());
        }
    }
    std::string bytes;
    auto put = [&](std::uint16_t v) {
        bytes.push_back(static_cast<char>(v & 0xFF));
        bytes.push_back(static_cast<char>(v >> 8));
    };
    for (auto r : records) put(static_cast<std::uint16_t>(r));
    for (auto d : data) put(d);
    return bytes;
}

class FontTest : public test::PlatformTest {
protected:
    FontTest() { SetScreenMode(ScreenMode::GraphicsMode); }

    void load(const std::string& font, std::int16_t number = 2) {
        writeFile("font.qbf", font);
        LoadFont("C:\\FONT.QBF", number);
    }
    std::set<std::pair<int, int>> inkOf(int colour) const {
        std::set<std::pair<int, int>> found;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x)
                if (machine.vga.pixel(x, y) == colour) found.emplace(x, y);
        return found;
    }
    std::set<int> inkColumns(int colour) const {
        std::set<int> columns;
        for (auto [x, y] : inkOf(colour)) columns.insert(x);
        return columns;
    }
};

TEST_F(FontTest, StripBitsMapTopToBottom) {
    // '!' is one column: top pixel (bit 15) and bottom pixel (bit 0).
    load(makeFont(1, 4, 1, {{'!', {0x8001}}}));
    DrawText("!", 100, 50, 15, 2, 0);
    EXPECT_EQ(inkOf(15), (std::set<std::pair<int, int>>{{100, 50}, {100, 65}}));
}

TEST_F(FontTest, AdvancesOfGlyphsBlanksAndGaps) {
    // 'A': 5 full columns; 'B' no columns; blank advance 4, spacing 2.
    const std::vector<std::uint16_t> five(5, 0xFFFF);
    load(makeFont(1, 4, 2, {{'A', five}}));
    DrawText("AA", 0, 0, 15, 2, 0);
    EXPECT_EQ(inkColumns(15), (std::set<int>{0, 1, 2, 3, 4, 7, 8, 9, 10, 11}));

    ClearScreen();
    DrawText("A A", 0, 0, 15, 2, 1);
    // Gap 1: columns 0,2,4,6,8 then spacing 2 -> pen 12, blank 4 -> 16.
    EXPECT_EQ(inkColumns(15), (std::set<int>{0, 2, 4, 6, 8, 16, 18, 20, 22, 24}));

    ClearScreen();
    DrawText("BA", 0, 0, 15, 2, 0);  // B has no columns: only the spacing
    EXPECT_EQ(*inkColumns(15).begin(), 2);

    ClearScreen();
    DrawText(std::string("\x01\x1F A", 4), 0, 0, 15, 2, 3);  // control codes advance like blanks
    EXPECT_EQ(*inkColumns(15).begin(), 12);
}

// A text's width is how far its drawn columns reach: up to the last one,
// the spacing and blanks after it not counted.
TEST_F(FontTest, TheWidthOfATextAsDrawn) {
    const std::vector<std::uint16_t> five(5, 0xFFFF);
    load(makeFont(1, 4, 2, {{'A', five}}));
    struct Case {
        std::string text;
        std::int16_t gap, width;
    };
    for (const Case& c : {Case{"", 0, 0}, Case{" ", 0, 0}, Case{"B", 0, 0}, Case{"A", 0, 5}, Case{"AA", 0, 12},
                          Case{"A A", 1, 25}, Case{"A  ", 0, 5}, Case{" A", 0, 9}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TextWidth(c.text, 2, c.gap), c.width);
        ClearScreen();
        DrawText(c.text, 0, 0, 15, 2, c.gap);
        const std::set<int> ink = inkColumns(15);
        EXPECT_EQ(ink.empty() ? 0 : *ink.rbegin() + 1, c.width) << "as drawn";
    }
}

TEST_F(FontTest, TwoStripsStackSixteenPixelsApart) {
    load(makeFont(2, 4, 1, {{'!', {0x0001, 0x8000}}}));
    DrawText("!", 10, 10, 9, 2, 0);
    EXPECT_EQ(inkOf(9), (std::set<std::pair<int, int>>{{10, 25}, {10, 26}}));
}

TEST_F(FontTest, DrawingIsTransparentAndErasedInColourZero) {
    load(makeFont(1, 4, 1, {{'!', {0xAAAA, 0x5555}}}));
    FillBox(0, 0, 20, 20, 0);
    DrawText("!", 5, 2, 12, 2, 0);
    DrawText("!", 5, 2, 12, 2, 0);
    EXPECT_EQ(inkOf(12).size(), 16u);
    DrawText("!", 5, 2, 0, 2, 0);
    EXPECT_TRUE(inkOf(12).empty());

    ClearScreen();
    FillBox(0, 0, 10, 20, 4);
    DrawText("!", 0, 0, 12, 2, 0);
    EXPECT_EQ(machine.vga.pixel(0, 1), 4);  // a 0 bit leaves the pixel
    EXPECT_EQ(machine.vga.pixel(0, 0), 12);
}

TEST_F(FontTest, DamagedFontsDrawNothingAndEnd) {
    struct Case {
        const char* name;
        std::string font;
    };
    // Index of '!' pointing backwards; stripCount 0 and negative; an index
    // beyond the end of the file; an empty file.
    std::string backwards = makeFont(1, 4, 1, {{'!', {0xFFFF, 0xFFFF}}});
    backwards[2 * 4] = 50;  // start of '!' far after its end
    backwards[2 * 4 + 1] = 0;
    std::vector<Case> cases = {
        {"backwards", backwards},
        {"no strips", makeFont(0, 4, 1, {{'!', {0xFFFF}}})},
        {"negative strips", makeFont(-1, 4, 1, {{'!', {0xFFFF}}})},
        {"index off the file", makeFont(1, 4, 1, {}, 40)},
        {"empty", ""},
    };
    for (const Case& c : cases) {
        ClearScreen();
        load(c.font);
        DrawText("!~\xFF", 10, 10, 15, 2, 0);
        EXPECT_TRUE(inkOf(15).empty()) << c.name;
        CloseFile(2);
    }
}

TEST_F(FontTest, AMissingFontIsNotFoundAndNotCreated) {
    try {
        LoadFont("C:\\TESSARINPlume.qbf", 2);
        ADD_FAILURE() << "a missing font loaded";
    } catch (const FatalFailure& failure) {
        EXPECT_EQ(failure.failure, Failure::FileNotFound);
        EXPECT_EQ(failure.where, "LoadFont");
    }
    EXPECT_TRUE(std::filesystem::is_empty(drivePath()));
}

}  // namespace
