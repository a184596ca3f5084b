#pragma once
// A one-line text field: a sunken box with its text in font 2, the end of a
// text too long for the box shown, and a bar after the text while the field
// has the keys. It takes keys as the shell's text input does.
#include <cstdint>
#include <string>

enum class FieldFocus { Focused, Unfocused };

struct TextFieldBox {
    std::int16_t left;
    std::int16_t top;
    std::int16_t width;  // the box is 20 pixels high
};

// Draws the field, pointer hidden meanwhile.
void DrawTextField(const TextFieldBox& box, const std::string& text, FieldFocus focus);
// Whether (x, y) lies strictly inside the box, as a button takes a press.
bool InsideTextField(const TextFieldBox& box, std::int16_t x, std::int16_t y);

// What one key from ReadKey does to a field's text.
enum class FieldKey {
    Typed,    // a character of code 32 or above was added (up to 255 of them)
    Erased,   // Backspace took the last character away
    Enter,    // carriage return: the field is done
    Escape,
    Ignored,  // any other key, or a character with the text full
};
FieldKey ApplyFieldKey(std::string& text, const std::string& key);
