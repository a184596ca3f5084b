// The script parser: each kind of line and the actions it becomes, and bad
// lines reported with their line number.
#include <gtest/gtest.h>

#include <string>

#include "host/headless/script.h"

namespace {

using host::ScriptAction;
using Kind = ScriptAction::Kind;

// Runs host::parseScript over tables of script text and compares what comes back. For good lines,
// the two describe overloads flatten the parsed actions into one string, so a line that expands
// into several actions is compared in a single step. For bad lines, the parser returns nothing and
// fills the error string passed to it, and the start of that string is compared. A third test
// covers a multi-line script, where the line stored in each action matters.
std::string describe(const ScriptAction& a) {
    switch (a.kind) {
        // The delay is in nanoseconds although scripts give seconds, so "wait 1.5" reads "wait
        // 1500000000".
        case Kind::Wait: return "wait " + std::to_string(a.delay);
        case Kind::Move: return "move " + std::to_string(a.x) + " " + std::to_string(a.y);
        case Kind::LeftDown: return "down";
        case Kind::LeftUp: return "up";
        case Kind::RightDown: return "right-down";
        case Kind::RightUp: return "right-up";
        // Both codes print as numbers: 'a' gives "97 0", while F1, which has no character, gives
        // "0 59".
        case Kind::Key: return "key " + std::to_string(a.key.character) + " " + std::to_string(a.key.scanCode);
        case Kind::CtrlBreak: return "ctrl-break";
        case Kind::Screenshot:
            return "screenshot " + a.file +
                   (a.pointer == host::PointerInScreenshot::AsShown ? " pointer" : " hidden");
        case Kind::Quit: return "quit";
    }
    return "?";
}

// Joins the actions with "; " and puts no separator before the first; an empty script gives an
// empty string.
std::string describe(const host::Script& script) {
    std::string text;
    for (const ScriptAction& a : script) text += (text.empty() ? "" : "; ") + describe(a);
    return text;
}

struct GoodLine {
    const char* text;
    const char* actions;
};

TEST(ScriptTest, LinesBecomeActions) {
    // A click becomes five actions, with 100 ms after the press and again after the release. After
    // "type" exactly one space is dropped, so "type  a  b" still starts with a space (32) and
    // keeps both inner ones. Characters outside ASCII arrive as code page 437 codes, so é is 130.
    const GoodLine cases[] = {
        {"wait 1.5", "wait 1500000000"},
        {"wait 0", "wait 0"},
        {"wait .25", "wait 250000000"},
        {"  move 10 20   # to the icon", "move 10 20"},
        {"move -5 700", "move -5 700"},
        {"click 5 6", "move 5 6; down; wait 100000000; up; wait 100000000"},
        {"down", "down"},
        {"up", "up"},
        {"right-down", "right-down"},
        {"right-up", "right-up"},
        {"key a", "key 97 0"},
        {"key A", "key 65 0"},
        {"key 1", "key 49 0"},
        {"key esc", "key 27 0"},
        {"key Enter", "key 13 0"},
        {"key backspace", "key 8 0"},
        {"key tab", "key 9 0"},
        {"key space", "key 32 0"},
        {"key f1", "key 0 59"},
        {"key f10", "key 0 68"},
        {"key f11", "key 0 133"},
        {"key F12", "key 0 134"},
        {"key up", "key 0 72"},
        {"key down", "key 0 80"},
        {"key left", "key 0 75"},
        {"key right", "key 0 77"},
        {"key ctrl-break", "ctrl-break"},
        {"key \xC3\xA9", "key 130 0"},  // é
        {"type Hi x", "key 72 0; key 105 0; key 32 0; key 120 0"},
        {"type  a  b", "key 32 0; key 97 0; key 32 0; key 32 0; key 98 0"},
        {"type \xC3\xBC!   # comment", "key 129 0; key 33 0"},  // ü
        {"screenshot out.png", "screenshot out.png hidden"},
        {"screenshot shots/s.png --pointer", "screenshot shots/s.png pointer"},
        {"quit", "quit"},
        {"quit\r", "quit"},
    };
    for (const GoodLine& c : cases) {
        std::string error;
        auto script = host::parseScript(c.text, error);
        // Must be an ASSERT, since the next line dereferences the result; one failing row
        // therefore ends the whole test.
        ASSERT_TRUE(script) << c.text << ": " << error;
        EXPECT_EQ(describe(*script), c.actions) << c.text;
    }
}

TEST(ScriptTest, CommentsBlankLinesAndLineNumbers) {
    std::string error;
    auto script = host::parseScript("\xEF\xBB\xBF# start\r\n\r\nwait 2\r\n   \n\tkey x # the x\r\nquit", error);
    ASSERT_TRUE(script) << error;
    EXPECT_EQ(describe(*script), "wait 2000000000; key 120 0; quit");
    EXPECT_EQ((*script)[0].line, 3);
    EXPECT_EQ((*script)[1].line, 5);
    EXPECT_EQ((*script)[2].line, 6);

    // A script with nothing to do is a success with no actions, distinct from a failed parse.
    auto empty = host::parseScript("# nothing\n\n", error);
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());
}

struct BadLine {
    const char* text;
    const char* error;
};

TEST(ScriptTest, BadLinesNameTheirLine) {
    // Command names are case-sensitive ("Move" fails) although key names are not. 2000000 seconds
    // is 2e15 ns, which would fit in 64 bits, so that row pins a limit of the parser and not an
    // overflow. C0 80 is an overlong encoding, and a final C3 is a sequence cut short.
    const BadLine cases[] = {
        {"jump", "script line 1: unknown command 'jump'"},
        {"wait 1\n\n# fine so far\njump 3", "script line 4: unknown command 'jump'"},
        {"Move 1 2", "script line 1: unknown command 'Move'"},
        {"wait", "script line 1: wait takes"},
        {"wait -1", "script line 1: wait takes"},
        {"wait abc", "script line 1: wait takes"},
        {"wait 1 2", "script line 1: wait takes"},
        {"wait 1s", "script line 1: wait takes"},
        {"wait nan", "script line 1: wait takes"},
        {"wait inf", "script line 1: wait takes"},
        {"wait 1e300", "script line 1: wait takes"},
        {"wait 2000000", "script line 1: wait takes"},
        {"move 1", "script line 1: move takes X Y"},
        {"move 1 y", "script line 1: move takes X Y"},
        {"move 1 2 3", "script line 1: move takes X Y"},
        {"click 1.5 2", "script line 1: click takes X Y"},
        {"down now", "script line 1: down takes nothing"},
        {"quit please", "script line 1: quit takes nothing"},
        {"key", "script line 1: key takes one key name"},
        {"key a b", "script line 1: key takes one key name"},
        {"key ab", "script line 1: unknown key 'ab'"},
        {"key f13", "script line 1: unknown key 'f13'"},
        {"key \xE2\x82\xAC", "script line 1: the key"},  // €
        {"type", "script line 1: type takes the text"},
        {"type \xE2\x82\xAC", "script line 1: the text has a character with no code page 437 form (U+20AC)"},
        {"type \xFF", "script line 1: the text is not valid UTF-8"},
        {"type \xC0\x80", "script line 1: the text is not valid UTF-8"},
        {"type a\xC3", "script line 1: the text is not valid UTF-8"},
        {"screenshot", "script line 1: screenshot takes FILE.png"},
        {"screenshot a.png --pointers", "script line 1: screenshot takes FILE.png"},
        {"screenshot a.png b.png", "script line 1: screenshot takes FILE.png"},
    };
    for (const BadLine& c : cases) {
        std::string error;
        auto script = host::parseScript(c.text, error);
        EXPECT_FALSE(script) << c.text;
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test and table entries may leave out the end of a message.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.text << " gave: " << error;
    }
}

}  // namespace
