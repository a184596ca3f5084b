/*
 * Lets the user fill in or change the three texts of a link, and hands the result on to be saved.
 * The texts live in a local DialogState, so cancelling leaves LinkTable as it was. A polling loop
 * feeds keys to the focused field and turns clicks, Enter and Esc into button ids; " OK " runs the
 * checks, then queues the link in PendingLinkChanges and leaves for the save screen. When the
 * write fails, the dialog is entered again and takes its texts back from that queue. EditedSlot
 * must be set first.
 */
#include "dialogs/link_dialog.h"

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "desktop/button_ids.h"
#include "platform/dos_services.h"
#include "platform/machine_services.h"
#include "shared/link_editing.h"
#include "shared/shell_state.h"
#include "toolkit/button.h"
#include "toolkit/font_renderer.h"
#include "toolkit/mouse.h"
#include "toolkit/text_field.h"

namespace {

// The desktop uses the same numbers for other buttons (1 is its Quit entry), so PressedButtonId
// has to be 0 again when the dialog is left.
constexpr std::int16_t kOkButtonId = 1;
constexpr std::int16_t kCancelButtonId = 2;

// The fields in the order Enter goes through them.
enum Field { Caption = 0, Command = 1, Directory = 2, FieldCount = 3 };

// This table and the two below it are indexed by Field and must keep its order.
constexpr std::array<const char*, FieldCount> kLabels = {"Caption", "Command", "Directory"};
constexpr std::array<const char*, FieldCount> kFieldNames = {"caption", "command", "directory"};
constexpr std::array<TextFieldBox, FieldCount> kFields = {{{205, 100, 310}, {205, 160, 310}, {205, 190, 310}}};
constexpr std::int16_t kLabelLeft = 125;

// The caption as its button shows it, and its width beside it.
constexpr std::int16_t kPreviewLeft = 205;
// The preview stands in the gap between the caption field at y 100 and the command field at y 160.
constexpr std::int16_t kPreviewTop = 128;
constexpr std::int16_t kWidthTextLeft = 355;
constexpr std::int16_t kWidthTextTop = 131;
constexpr std::int16_t kWidthTextRight = 525;
// The lines that say what to change, as many as fit above the buttons.
constexpr std::int16_t kMessageTop = 228;
constexpr std::int16_t kMessageLeft = 125;
constexpr std::int16_t kMessageRight = 525;
constexpr std::int16_t kMessageLineHeight = 18;
// Two lines of 18 pixels from y 228 end at 264, one above the buttons at 265; a third would run
// into them.
constexpr std::size_t kMessageLines = 2;

// Why " OK " was not accepted, and the field that gets the focus so that it can be put right.
struct Refusal {
    Field field;
    std::string message;
};

// What the user has given so far; texts is indexed by Field.
struct DialogState {
    std::array<std::string, FieldCount> texts;
    Field focus = Caption;
    // The directory the user was told does not exist: a second " OK " with
    // it keeps it.
    std::optional<std::string> warnedDirectory;
};

std::string Number(long value) { return std::to_string(value); }

// Returns the first objection only, so several mistakes are reported one " OK " at a time. It
// changes nothing itself; Confirm remembers the warned directory. An empty caption is not refused.
std::optional<Refusal> CheckLink(const DialogState& state) {
    for (int field = 0; field < FieldCount; ++field)
        if (state.texts[field].find_first_of("\r\n") != std::string::npos)
            return Refusal{static_cast<Field>(field),
                           std::string("The ") + kFieldNames[field] + " holds a line end: take it out."};
    // Measured with the same font and arguments as the width line, so the number in the refusal
    // matches the one beside the preview.
    const std::int16_t width = TextWidth(state.texts[Caption], kPlumeFont, 0);
    if (width > kCaptionRoom)
        return Refusal{Caption, "The caption is " + Number(width) + " pixels wide, the button holds " +
                                    Number(kCaptionRoom) + ": shorten it."};
    const std::string& command = state.texts[Command];
    if (command.empty()) return Refusal{Command, "The command is empty: type the program to run."};
    if (command.size() > static_cast<std::size_t>(kLongestCommand))
        return Refusal{Command, "The command has " + Number(static_cast<long>(command.size())) +
                                    " characters, a command line holds " + Number(kLongestCommand) +
                                    ": shorten it."};
    const std::string& directory = state.texts[Directory];
    // With no warning given yet the comparison is unequal for any text, even an empty one. After a
    // warning about one directory, changing the text to another missing one warns again.
    if (!FolderExists(directory) && state.warnedDirectory != directory)
        return Refusal{Directory, "There is no such directory on the drive: change it, or OK keeps it."};
    return std::nullopt;
}

void DrawButtons() {
    DrawSchemeButton(205, 265, 20, 50, " OK ", -5, DrawMode, kOkButtonId);
    DrawSchemeButton(350, 265, 20, 75, "Cancel", -5, DrawMode, kCancelButtonId);
}

void DrawWindow(bool newLink) {
    MouseCommand("Hide");
    ClearScreen();
    // The cleared screen has no other colour to stop the fill.
    FloodFill(250, 5, ColourScheme.desktop);
    FillBox(110, 70, 530, 300, ColourScheme.dialog);
    FillBox(112, 72, 528, 90, ColourScheme.titleBar);
    DrawText(newLink ? "New link" : "Edit link", 115, 72, ColourScheme.titleText, kPlumeFont, 1);
    for (int field = 0; field < FieldCount; ++field)
        DrawText(kLabels[field], kLabelLeft, CheckedInteger(kFields[field].top + 3L), ColourScheme.dialogText,
                 kPlumeFont, 0);
    MouseCommand("Show");
}

void DrawField(const DialogState& state, int field) {
    DrawTextField(kFields[field], state.texts[field], field == state.focus ? FieldFocus::Focused : FieldFocus::Unfocused);
}

bool Fits(const std::string& text, std::int16_t room) { return TextWidth(text, kPlumeFont, 0) <= room; }

// The longest start of `text` that fits `room`.
std::string FittingStart(const std::string& text, std::int16_t room) {
    // Drops one character at a time from the end and measures again. The result may be empty when
    // not even the first character fits; callers that loop on it must check for that.
    std::size_t length = text.size();
    while (length > 0 && !Fits(text.substr(0, length), room)) --length;
    return text.substr(0, length);
}

// The width line, shortened where the dialog has no room for all of it:
// the numbers and "too wide" always stay.
std::string WidthLine(std::int16_t width) {
    const std::string numbers = Number(width) + " of " + Number(kCaptionRoom);
    if (width <= kCaptionRoom) return "Width " + numbers + " pixels";
    const std::int16_t room = kWidthTextRight - kWidthTextLeft;
    // Tried in this order against 525 - 355 = 170 pixels; the shortest form after the loop is
    // returned without being measured.
    for (const std::string& line : {"Width " + numbers + " pixels: too wide", numbers + " pixels: too wide",
                                    "Width " + numbers + ": too wide"})
        if (Fits(line, room)) return line;
    return numbers + ": too wide";
}

// The caption on a button of a link's size, and its width against the room.
// The button is only shown: drawn raised whatever the left button does. A
// caption too wide shows as much of it as the button holds.
void DrawCaptionWidth(const std::string& caption) {
    const std::int16_t width = TextWidth(caption, kPlumeFont, 0);
    const std::string shown = width > kCaptionRoom ? FittingStart(caption, kCaptionRoom) : caption;
    DrawButton(kPreviewLeft, kPreviewTop, kSlotHeight, kSlotWidth, ColourScheme.face, ColourScheme.light,
               ColourScheme.shadow, shown, 0, -15, -3, ColourScheme.buttonText, 0, 1, 0);
    MouseCommand("Hide");
    // Clears from x 347, just past the preview, to the right edge, since the line drawn before may
    // have been longer than the new one.
    FillBox(CheckedInteger(kPreviewLeft + kSlotWidth + 2L), kPreviewTop, kWidthTextRight,
            CheckedInteger(kPreviewTop + kSlotHeight + 1L), ColourScheme.dialog);
    DrawText(WidthLine(width), kWidthTextLeft, kWidthTextTop, ColourScheme.dialogText, kPlumeFont, 0);
    MouseCommand("Show");
}

// The message in lines that fit between the dialog's edges, broken after
// words where it can be; what does not fit in the last line is left off.
std::vector<std::string> MessageLines(const std::string& message) {
    constexpr std::int16_t room = kMessageRight - kMessageLeft;
    std::vector<std::string> lines;
    std::string rest = message;
    while (!rest.empty() && lines.size() < kMessageLines) {
        std::string line = FittingStart(rest, room);
        // Nothing would be taken from the rest, and the loop would never end.
        if (line.empty()) break;
        const std::size_t blank = line.rfind(' ');
        // Only a line that has another after it is broken at a blank; the last one is filled to
        // the character. If "abc def" has room for "abc de", the first line becomes "abc " and
        // "def" is left for the next.
        if (line.size() < rest.size() && blank != std::string::npos && blank > 0 && lines.size() + 1 < kMessageLines)
            line.resize(blank + 1);
        // Erased before the blanks are trimmed, so that the blank at the break goes with this line
        // and does not start the next.
        rest.erase(0, line.size());
        while (line.size() > 1 && line.back() == ' ') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

void SayMessage(const std::string& message) {
    MouseCommand("Hide");
    FillBox(115, CheckedInteger(kMessageTop - 2L), kMessageRight,
            CheckedInteger(kMessageTop + kMessageLineHeight * static_cast<long>(kMessageLines)), ColourScheme.dialog);
    std::int16_t top = kMessageTop;
    for (const std::string& line : MessageLines(message)) {
        DrawText(line, kMessageLeft, top, ColourScheme.dialogText, kPlumeFont, 0);
        top = CheckedInteger(top + static_cast<long>(kMessageLineHeight));
    }
    MouseCommand("Show");
}

void Focus(DialogState& state, Field field) {
    const int before = state.focus;
    // Set before the drawing, because DrawField compares with state.focus: the old field then
    // loses its focus look and the new one gets it.
    state.focus = field;
    DrawField(state, before);
    DrawField(state, field);
}

// " OK ": refused with its line, or on to the drive.
bool Confirm(DialogState& state, std::int16_t slot) {
    if (const std::optional<Refusal> refusal = CheckLink(state)) {
        // Remembered only when the directory is what was refused, so the next " OK " with the same
        // text passes.
        if (refusal->field == Directory) state.warnedDirectory = state.texts[Directory];
        SayMessage(refusal->message);
        Focus(state, refusal->field);
        return false;
    }
    LinkSlot link;
    link.used = true;
    link.caption = state.texts[Caption];
    link.command = state.texts[Command];
    link.directory = state.texts[Directory];
    // Nothing is written here: the link waits in the queue, and LinkSaveAsker names this dialog as
    // the screen that asked.
    PendingLinkChanges = {{slot, link}};
    LinkSaveAsker = Screen::LinkDialog;
    return true;
}

}  // namespace

Screen LinkDialog() {
    const std::int16_t slot = EditedSlot;
    const LinkSlot& link = LinkTable[slot];
    DialogState state;
    if (link.used) state.texts = {link.caption, link.command, link.directory};
    else state.texts[Directory] = HomeDir;
    // Back from a write that failed: the texts as they were given, already
    // checked.
    const std::optional<Failure> failed = std::exchange(LinkSaveFailure, std::nullopt);
    // The queue still holds the link as it was last confirmed, while LinkTable would give the
    // texts from before the editing.
    if (failed && !PendingLinkChanges.empty()) {
        const LinkSlot& given = PendingLinkChanges.front().link;
        state.texts = {given.caption, given.command, given.directory};
        // A missing directory was accepted before the write, so trying again does not ask about it
        // once more.
        state.warnedDirectory = given.directory;
    }
    // Emptied only after the texts are copied out; a cancel from here on leaves no change waiting.
    PendingLinkChanges.clear();

    DrawWindow(!link.used);
    for (int field = 0; field < FieldCount; ++field) DrawField(state, field);
    DrawCaptionWidth(state.texts[Caption]);
    DrawMode = 1;
    DrawButtons();
    DrawMode = 0;
    if (failed) SayMessage(std::string("Not saved: ") + FailureMessage(*failed) + ". Nothing was changed.");

    for (;;) {
        PressedButtonId = 0;
        if (MouseLeft == -1) {
            // With DrawMode 0 this only records a pressed button's id. The fields are tried only
            // when no button took the click.
            DrawButtons();
            for (int field = 0; field < FieldCount; ++field)
                if (PressedButtonId == 0 && field != state.focus && InsideTextField(kFields[field], MouseX, MouseY))
                    Focus(state, static_cast<Field>(field));
        }
        // Read after the click is handled, so a key in the same pass goes to the newly focused
        // field.
        const std::string key = ReadKey();
        switch (ApplyFieldKey(state.texts[state.focus], key)) {
            case FieldKey::Typed:
            case FieldKey::Erased:
                DrawField(state, state.focus);
                if (state.focus == Caption) DrawCaptionWidth(state.texts[Caption]);
                break;
            case FieldKey::Enter:
                // Enter in the last field counts as " OK "; in the others it moves the focus one
                // field on.
                if (state.focus == Directory) PressedButtonId = kOkButtonId;
                else Focus(state, static_cast<Field>(state.focus + 1));
                break;
            case FieldKey::Escape: PressedButtonId = kCancelButtonId; break;
            case FieldKey::Ignored: break;
        }
        MouseStatus(MouseX, MouseY, MouseLeft);
        if (PressedButtonId == kCancelButtonId) {
            PressedButtonId = 0;
            return Screen::ReturnToDesktop;
        }
        // A refusal stays in the loop with the texts kept, the message shown and the focus on the
        // refused field.
        if (PressedButtonId == kOkButtonId) {
            PressedButtonId = 0;
            if (Confirm(state, slot)) return Screen::SaveLinks;
        }
    }
}
