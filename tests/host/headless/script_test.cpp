// The script parser: each kind of line and the actions it becomes, and bad
// lines reported with their line number.
#include <gtest/gtest.h>

#include <string>

#include "host/common/script_words.h"
#include "host/headless/script.h"

namespace {

using host::ScriptAction;
using Kind = ScriptAction::Kind;

// Turns an action into one line of text, so that expected actions can be written as strings.
// Delays are in nanoseconds, and a key is its character followed by its scan code, both in
// decimal. The switch has no default, which lets compilers that check this warn about a kind
// without a case.
std::string describe(const ScriptAction& a) {
    switch (a.kind) {
        case Kind::Wait: return "wait " + std::to_string(a.delay);
        case Kind::Move: return "move " + std::to_string(a.x) + " " + std::to_string(a.y);
        case Kind::LeftDown: return "down";
        case Kind::LeftUp: return "up";
        case Kind::RightDown: return "right-down";
        case Kind::RightUp: return "right-up";
        case Kind::Key: return "key " + std::to_string(a.key.character) + " " + std::to_string(a.key.scanCode);
        case Kind::CtrlBreak: return "ctrl-break";
        case Kind::Screenshot:
            return "screenshot " + a.file +
                   (a.pointer == host::PointerInScreenshot::AsShown ? " pointer" : " hidden");
        case Kind::Quit: return "quit";
    }
    return "?";
}

// Joins the actions with "; ", so one comparison covers their number, order and contents. A script
// without actions gives an empty string.
std::string describe(const host::Script& script) {
    std::string text;
    for (const ScriptAction& a : script) text += (text.empty() ? "" : "; ") + describe(a);
    return text;
}

struct GoodLine {
    const char* text;
    // The expected actions, in the form that describe() gives them.
    const char* actions;
};

TEST(ScriptTest, LinesBecomeActions) {
    // Key names are matched without regard to case, as `Enter` and `PgDn` show, but a single
    // letter keeps its case: a is 97 and A is 65. The digits after `char-` and `scan-` are
    // hexadecimal, so 23 gives 35 and 62 gives 98. Text arrives as UTF-8 and becomes code page
    // 437. After `type`, one space separates and further ones belong to the text, while spaces
    // before a comment are dropped.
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
        {"key home", "key 0 71"},
        {"key PgDn", "key 0 81"},
        {"key delete", "key 0 83"},
        {"key char-23", "key 35 0"},  // '#', which would start a comment
        {"key char-1A", "key 26 0"},
        {"key scan-62", "key 0 98"},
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
        // Stops the test on a refused line, since the script is dereferenced next.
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

    auto empty = host::parseScript("# nothing\n\n", error);
    // A script without actions is a valid result that holds an empty list. It must not be confused
    // with the empty optional that reports a bad line.
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());
}

TEST(ScriptTest, TheClockLineSetsTheStartOfTheRun) {
    std::string error;
    host::ScriptSettings settings;
    // The clock line goes into `settings` and gives no action, so the script holds just the wait
    // and the quit.
    auto script = host::parseScript("# recorded\nclock 13:05:59.250000\nwait 1\nquit\n", error, &settings);
    ASSERT_TRUE(script) << error;
    EXPECT_EQ(describe(*script), "wait 1000000000; quit");
    // 13:05:59.25 is 47,159.25 seconds after midnight. A missing value becomes -1, which fails the
    // comparison instead of throwing.
    EXPECT_DOUBLE_EQ(settings.clockStartSeconds.value_or(-1), 13 * 3600 + 5 * 60 + 59.25);
    // A script without one leaves the clock to the command line.
    ASSERT_TRUE(host::parseScript("wait 1\n", error, &settings));
    EXPECT_FALSE(settings.clockStartSeconds);
}

// What the input recorder writes for a key, the script reads back as that
// key: every character, and every key without one.
TEST(ScriptTest, EveryKeyWordReadsBackAsItsKey) {
    for (int code = 0; code < 256; ++code) {
        // Tries the code once as a character and once as a scan code. Zero in both is no key at
        // all and is skipped, which leaves 510 keys.
        for (const machine::Key key : {machine::Key{static_cast<std::uint8_t>(code), 0},
                                       machine::Key{0, static_cast<std::uint8_t>(code)}}) {
            if (key.character == 0 && key.scanCode == 0) continue;
            const std::string word = host::keyWord(key);
            std::string error;
            auto script = host::parseScript("key " + word, error);
            ASSERT_TRUE(script) << word << ": " << error;
            ASSERT_EQ(script->size(), 1u) << word;
            EXPECT_EQ((*script)[0].key.character, key.character) << word;
            // A key with a character reads the same to the shell whatever its scan code.
            if (key.character == 0) {
                EXPECT_EQ((*script)[0].key.scanCode, key.scanCode) << word;
            }
        }
    }
    // The character decides the word and the scan code beside it is dropped. A '#' can't be
    // written as itself, because it would start a comment, so it becomes its hexadecimal code.
    EXPECT_EQ(host::keyWord({27, 0x01}), "esc");
    EXPECT_EQ(host::keyWord({'#', 0x04}), "char-23");
    EXPECT_EQ(host::keyWord({0, 0x62}), "scan-62");
}

TEST(ScriptTest, TimesOfDay) {
    EXPECT_EQ(host::formatTimeOfDay(13 * 3600 + 5 * 60 + 59.25), "13:05:59.250000");
    // Rounded to microseconds this time is 86400 seconds, a full day. It has to wrap to midnight
    // and not come out as 24:00:00 or with 60 seconds.
    EXPECT_EQ(host::formatTimeOfDay(86399.9999999), "00:00:00.000000");
    EXPECT_DOUBLE_EQ(host::parseTimeOfDay("23:59:59.5").value_or(-1), 86399.5);
    // The first three are out of range by one. The others break the form: a single hour digit, a
    // point without digits, a trailing letter, and wrong separators.
    for (const char* bad : {"24:00:00", "12:60:00", "12:00:60", "1:00:00", "12:00:00.", "12:00:00.5x", "12-00-00"})
        EXPECT_FALSE(host::parseTimeOfDay(bad)) << bad;
}

struct BadLine {
    const char* text;
    // The beginning of the expected message. The rest may vary, so wording can be added at the end
    // without changing the table.
    const char* error;
};

TEST(ScriptTest, BadLinesNameTheirLine) {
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
        {"key char-00", "script line 1: unknown key 'char-00'"},
        {"key scan-1", "script line 1: unknown key 'scan-1'"},
        {"key char-1g", "script line 1: unknown key 'char-1g'"},
        {"clock 25:00:00", "script line 1: clock takes HH:MM:SS"},
        {"clock 12:00", "script line 1: clock takes HH:MM:SS"},
        {"wait 1\nclock 12:00:00", "script line 2: clock comes once, before every other command"},
        {"clock 12:00:00\nclock 13:00:00", "script line 2: clock comes once"},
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
        // Made anew for each case, so a message from the line before can't pass for this one.
        std::string error;
        auto script = host::parseScript(c.text, error);
        EXPECT_FALSE(script) << c.text;
        // With position 0, rfind() looks at the start of the text and nowhere else, so this is a
        // prefix test.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.text << " gave: " << error;
    }
}

}  // namespace
