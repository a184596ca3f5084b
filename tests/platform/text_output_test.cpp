// Text at the cursor in the graphics mode and the text mode.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine/vga.h"
#include "platform/dos_services.h"
#include "support/platform_fixture.h"

namespace {

// Printed text is checked as pixels, as text mode cells and as the plain characters collected
// here. A line end is kept as '\n', whether it was asked for or came from a wrap at column 80. The
// fixture hands its own collector to the runtime, so each test starts with empty text. For typed
// input, the fake host presses a key whenever the program waits, and the echo ends up in the same
// collected text.
class Capture : public platform::TextCapture {
public:
    void character(std::uint8_t c) override { text.push_back(static_cast<char>(c)); }
    void lineEnd() override { text.push_back('\n'); }
    std::string text;
};

class TextOutputTest : public test::PlatformTest {
protected:
    TextOutputTest() {
        SetScreenMode(ScreenMode::GraphicsMode);
        // The runtime gets just the address, so `capture` has to stay alive for as long as
        // anything prints.
        runtime->textCapture = &capture;
    }
    Capture capture;
};

TEST_F(TextOutputTest, BlocksFillTheirCellsInTheTextColour) {
    SetTextColour(14);
    SetTextCursor(3, 2);
    PrintText(std::string(51, static_cast<char>(219)), LineEnd::No);
    // 51 cells from column 2: x 8-415, rows y 32-47, all solid.
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            // Rows and columns count from 1: column 2 starts at x = 8 * (2 - 1) and row 3 at y =
            // 16 * (3 - 1).
            bool inside = x >= 8 && x < 8 + 408 && y >= 32 && y < 48;
            ASSERT_EQ(machine.vga.pixel(x, y), inside ? 14 : 0) << x << "," << y;
        }
}

TEST_F(TextOutputTest, APrintedCharacterOverwritesItsWholeCell) {
    // The box covers exactly the first cell, so the blank printed there has something to erase.
    FillBox(0, 0, 7, 15, 4);
    SetTextCursor(1, 1);
    PrintText(" ", LineEnd::No);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x) EXPECT_EQ(machine.vga.pixel(x, y), 0);
}

TEST_F(TextOutputTest, NumbersHaveTheirBlanks) {
    PrintNumber(7, LineEnd::No);
    PrintText("abc", LineEnd::Yes);
    PrintNumber(0, LineEnd::Yes);
    PrintNumber(-3, LineEnd::Yes);
    PrintNumber(12, LineEnd::Yes);
    // A number that is not negative has a blank where the minus sign would stand, and each number
    // is followed by one more blank.
    EXPECT_EQ(capture.text, " 7 abc\n 0 \n-3 \n 12 \n");
}

TEST_F(TextOutputTest, OutputWrapsAtColumn80AndScrollsAtTheBottom) {
    SetTextCursor(30, 75);
    SetTextColour(15);
    PrintText("0123456789", LineEnd::No);
    // Six characters fill row 30 up to column 80; the rest wrap to a new
    // bottom row after a scroll, so the first six now stand on row 29.
    EXPECT_EQ(runtime->cursorRow, 30);
    // "6789" takes columns 1-4 of the new row, which leaves the cursor at 5.
    EXPECT_EQ(runtime->cursorColumn, 5);
    EXPECT_EQ(capture.text, "012345\n6789");
    auto cellHasInk = [&](int row, int column) {
        for (int y = 16 * (row - 1); y < 16 * row; ++y)
            for (int x = 8 * (column - 1); x < 8 * column; ++x)
                if (machine.vga.pixel(x, y) != 0) return true;
        return false;
    };
    EXPECT_TRUE(cellHasInk(29, 75));
    EXPECT_TRUE(cellHasInk(30, 1));
    EXPECT_TRUE(cellHasInk(29, 80));
    // The digit first printed here moved up with the scroll, and the row that came in is empty
    // past column 4.
    EXPECT_FALSE(cellHasInk(30, 75));
}

TEST_F(TextOutputTest, ExactlyEightyCharactersAndALineEndMoveOneRow) {
    SetTextCursor(2, 1);
    PrintText(std::string(80, 'x'), LineEnd::Yes);
    // The 80th character fills row 2 but must not move the cursor down by itself. Otherwise the
    // line end would add a second step and give row 4.
    EXPECT_EQ(runtime->cursorRow, 3);
    EXPECT_EQ(runtime->cursorColumn, 1);
}

TEST_F(TextOutputTest, CursorOutsideTheGridIsIllegal) {
    struct Case {
        std::int16_t row, column;
        bool legal;
    };
    for (Case c : std::vector<Case>{{1, 1, true}, {30, 80, true}, {0, 1, false}, {31, 1, false}, {1, 81, false},
                                    {1, 0, false}}) {
        EXPECT_EQ(test::failureOf([&] { SetTextCursor(c.row, c.column); }).has_value(), !c.legal)
            << c.row << "," << c.column;
    }
    SetScreenMode(ScreenMode::TextMode);
    // Row 26 is legal in the graphics mode with its 30 rows, but the text mode has 25.
    EXPECT_EQ(test::failureOf([&] { SetTextCursor(26, 1); }), Failure::IllegalFunctionCall);
    EXPECT_FALSE(test::failureOf([&] { SetTextCursor(25, 80); }));
}

TEST_F(TextOutputTest, TextModeWritesCellsWithTheColour) {
    SetScreenMode(ScreenMode::TextMode);
    SetTextColour(10);
    SetTextCursor(2, 3);
    PrintText("Hi", LineEnd::No);
    // Cells count from 0 and the cursor from 1, so the cursor position 2,3 is cell 1,2.
    EXPECT_EQ(machine.vga.cell(1, 2).character, 'H');
    EXPECT_EQ(machine.vga.cell(1, 3).character, 'i');
    EXPECT_EQ(machine.vga.cell(1, 3).attribute, 10);
    EXPECT_EQ(test::failureOf([] { DrawLine(0, 0, 1, 1, 1); }), Failure::IllegalFunctionCall);
}

// The user types one key each time the shell waits.
void typeKeys(test::FakeHost& host, machine::Machine& m, const std::string& keys) {
    // The lambda keeps its own copy of the keys and its place in them, which is why it is mutable.
    // The machine is held by reference and must outlive the host's use of it. After the last key,
    // a wait presses nothing.
    host.onWait = [&m, keys, next = std::size_t{0}]() mutable {
        if (next < keys.size()) m.keyboard.press({static_cast<std::uint8_t>(keys[next++]), 0});
    };
}

TEST_F(TextOutputTest, InputTextEchoesTrimsAndRefusesTwoItems) {
    // The bare comma makes "a,b" two items, so the question is asked again. In the second answer
    // the comma stands in quotes and counts as text.
    typeKeys(host, machine, "  a,b\r  \"x,y\"  \r");
    std::string result = InputText("Name? ");
    // The outer blanks go and the quotes stay, while the echo below shows the blanks as typed.
    EXPECT_EQ(result, "\"x,y\"");
    EXPECT_EQ(capture.text, "Name?   a,b\nRedo from start\nName?   \"x,y\"  \n");
}

TEST_F(TextOutputTest, InputTextBackspaceRemovesTheLastCharacter) {
    typeKeys(host, machine, "abd\bc\r");
    EXPECT_EQ(InputText(""), "abc");
}

TEST_F(TextOutputTest, InputTextWaitsForTheKeysAndCtrlBreakEndsIt) {
    // The break is pressed before the call and no other key is supplied, so nothing else could end
    // the input.
    machine.keyboard.pressCtrlBreak();
    EXPECT_EQ(test::failureOf([] { InputText("? "); }), Failure::Break);
}

}  // namespace
