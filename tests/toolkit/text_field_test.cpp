// What the keys do to a text field's text, as the shell's text input does.
#include <gtest/gtest.h>

#include <string>

#include "toolkit/text_field.h"

namespace {

// Each key is checked twice, by the result reported and by the text left behind, so an ignored key
// must also leave the text unchanged.
TEST(TextFieldKeys, TakeCharactersAndBackspaceAndSayEnterAndEscape) {
    struct Case {
        const char* what;
        std::string before, key;
        FieldKey result;
        std::string after;
    };
    // The F1 key is a zero byte and a semicolon, so its string needs the explicit length 2; built
    // from the bare literal it would stop at the zero and repeat the empty key. At 255 characters
    // a further one is refused.
    const Case cases[] = {
        {"a character", "ab", "c", FieldKey::Typed, "abc"},
        {"a blank", "ab", " ", FieldKey::Typed, "ab "},
        {"code page 437", "Caf", "\x82", FieldKey::Typed, "Caf\x82"},
        {"backspace", "ab", "\b", FieldKey::Erased, "a"},
        {"backspace on nothing", "", "\b", FieldKey::Ignored, ""},
        {"enter", "ab", "\r", FieldKey::Enter, "ab"},
        {"escape", "ab", "\x1B", FieldKey::Escape, "ab"},
        {"a line feed", "ab", "\n", FieldKey::Ignored, "ab"},
        {"tab", "ab", "\t", FieldKey::Ignored, "ab"},
        {"no key", "ab", "", FieldKey::Ignored, "ab"},
        {"a key without a character (F1)", "ab", std::string("\0;", 2), FieldKey::Ignored, "ab"},
        {"a full text", std::string(255, 'x'), "y", FieldKey::Ignored, std::string(255, 'x')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The key edits this string in place, so each case starts from its own copy.
        std::string text = c.before;
        EXPECT_EQ(ApplyFieldKey(text, c.key), c.result);
        EXPECT_EQ(text, c.after);
    }
}

}  // namespace
