#include "toolkit/text_field.h"

#include "platform/dos_services.h"
#include "shared/shell_state.h"
#include "toolkit/bevel.h"
#include "toolkit/font_renderer.h"
#include "toolkit/mouse.h"

namespace {

constexpr std::int16_t kFieldHeight = 20;
constexpr std::int16_t kTextInset = 4;
// The shell's text input keeps at most this many characters.
constexpr std::size_t kLongestText = 255;

// The longest end of the text that fits in the box, with room for the bar
// after it. A shorter end is never wider, so the first character shown is
// found by halving.
std::string VisiblePart(const std::string& text, std::int16_t room) {
    std::size_t fits = text.size(), tooWide = 0;  // first characters: fits, or not (0 may fit)
    if (TextWidth(text, kPlumeFont, 0) <= room) return text;
    while (fits - tooWide > 1) {
        const std::size_t middle = tooWide + (fits - tooWide) / 2;
        if (TextWidth(text.substr(middle), kPlumeFont, 0) <= room) fits = middle;
        else tooWide = middle;
    }
    return text.substr(fits);
}

// The field's text in a colour that stands out from its face.
std::int16_t TextColour() {
    return ColourScheme.dialogText != ColourScheme.boxFace ? ColourScheme.dialogText : ColourScheme.buttonText;
}

}  // namespace

void DrawTextField(const TextFieldBox& box, const std::string& text, FieldFocus focus) {
    const std::int16_t right = CheckedInteger(box.left + box.width);
    const std::int16_t bottom = CheckedInteger(box.top + kFieldHeight);
    MouseCommand("Hide");
    // A frame in the title bar's colour marks the field that has the keys.
    const std::int16_t frame = focus == FieldFocus::Focused ? ColourScheme.titleBar : ColourScheme.dialog;
    FillBox(CheckedInteger(box.left - 2), CheckedInteger(box.top - 2), CheckedInteger(right + 2),
            CheckedInteger(bottom + 2), frame);
    FillBox(box.left, box.top, right, bottom, ColourScheme.boxFace);
    // Sunken: dark above and left, light below and right.
    DrawBevel(box.left, box.top, right, bottom, ColourScheme.boxShadow, ColourScheme.boxLight);
    const std::int16_t room = CheckedInteger(box.width - 2L * kTextInset - 2);
    const std::string shown = VisiblePart(text, room);
    const std::int16_t textLeft = CheckedInteger(box.left + kTextInset);
    DrawText(shown, textLeft, CheckedInteger(box.top + 2L), TextColour(), kPlumeFont, 0);
    if (focus == FieldFocus::Focused) {
        const std::int16_t bar = CheckedInteger(textLeft + TextWidth(shown, kPlumeFont, 0) + 1L);
        DrawLine(bar, CheckedInteger(box.top + 3L), bar, CheckedInteger(bottom - 3L), TextColour());
    }
    MouseCommand("Show");
}

bool InsideTextField(const TextFieldBox& box, std::int16_t x, std::int16_t y) {
    return box.left < x && x < box.left + box.width && box.top < y && y < box.top + kFieldHeight;
}

FieldKey ApplyFieldKey(std::string& text, const std::string& key) {
    if (key.size() != 1) return FieldKey::Ignored;
    const auto c = static_cast<unsigned char>(key[0]);
    if (c == 13) return FieldKey::Enter;
    if (c == 27) return FieldKey::Escape;
    if (c == 8) {
        if (text.empty()) return FieldKey::Ignored;
        text.pop_back();
        return FieldKey::Erased;
    }
    if (c < 32 || text.size() >= kLongestText) return FieldKey::Ignored;
    text.push_back(static_cast<char>(c));
    return FieldKey::Typed;
}
