#include "desktop/link_menu.h"

#include <cstdint>
#include <string>
#include <vector>

#include "desktop/button_ids.h"
#include "platform/dos_services.h"
#include "platform/machine_services.h"
#include "shared/key_codes.h"
#include "shared/link_editing.h"
#include "shared/shell_state.h"
#include "toolkit/button.h"
#include "toolkit/font_renderer.h"
#include "toolkit/mouse.h"

namespace {

enum EntryId : std::int16_t { EditId = 1, MoveId = 2, DeleteId = 3, NewId = 4, CancelId = 5 };

struct Entry {
    const char* caption;
    EntryId id;
    const char* key;  // the first letter of the caption, in lower case
};

const std::vector<Entry> kLinkEntries = {
    {"Edit link", EditId, "e"}, {"Move link", MoveId, "m"}, {"Delete link", DeleteId, "d"}, {"Cancel", CancelId, "c"}};
const std::vector<Entry> kFreeSlotEntries = {{"New link", NewId, "n"}, {"Cancel", CancelId, "c"}};
const std::vector<Entry> kUnchangeableEntries = {{"Cancel", CancelId, "c"}};

constexpr std::int16_t kEntryWidth = 100;
constexpr std::int16_t kEntryHeight = 20;
constexpr std::int16_t kEntryStep = 25;
// The line of a drive that cannot be changed, above the entries.
constexpr std::int16_t kNoticeWidth = 200;

struct Menu {
    std::vector<Entry> entries;
    std::int16_t left = 0;
    std::int16_t top = 0;       // of the first entry
    bool unchangeable = false;  // the notice stands at the slot's height
};

// Beside the slot's button: to its right, or for the rightmost column to
// its left, its first entry level with the button.
Menu MenuFor(std::int16_t slot) {
    Menu menu;
    menu.unchangeable = !FolderWritable(LinkFolder());
    menu.entries = menu.unchangeable ? kUnchangeableEntries : LinkTable[slot].used ? kLinkEntries : kFreeSlotEntries;
    const std::int16_t width = menu.unchangeable ? kNoticeWidth : kEntryWidth;
    const bool rightmost = SlotLeft(slot) + kSlotWidth + 5 + width + 2 > 639;
    menu.left = rightmost ? CheckedInteger(SlotLeft(slot) - 5L - width) : CheckedInteger(SlotLeft(slot) + kSlotWidth + 5L);
    menu.top = CheckedInteger(SlotTop(slot) + (menu.unchangeable ? kEntryStep : 0L));
    return menu;
}

void DrawNotice(const Menu& menu) {
    const std::int16_t top = CheckedInteger(menu.top - kEntryStep);
    MouseCommand("Hide");
    FillBox(CheckedInteger(menu.left - 1L), CheckedInteger(top - 1L), CheckedInteger(menu.left + kNoticeWidth + 1L),
            CheckedInteger(top + kEntryHeight + 1L), 0);
    FillBox(menu.left, top, CheckedInteger(menu.left + kNoticeWidth), CheckedInteger(top + kEntryHeight),
            ColourScheme.dialog);
    DrawText("This drive cannot be changed.", CheckedInteger(menu.left + 5L), CheckedInteger(top + 1L),
             ColourScheme.dialogText, kPlumeFont, 0);
    MouseCommand("Show");
}

void DrawEntries(const Menu& menu) {
    std::int16_t top = menu.top;
    for (const Entry& entry : menu.entries) {
        DrawSchemeButton(menu.left, top, kEntryHeight, kEntryWidth, entry.caption, -12, DrawMode, entry.id);
        top = CheckedInteger(top + kEntryStep);
    }
}

// The press that opened the menu must not close it: the right button is
// let go of first.
void WaitForRightRelease() {
    do {
        MouseButtons(MouseX, MouseY, MouseLeft, MouseRight);
    } while (MouseRight == -1);
}

// A click beside the entries closes the menu; the desktop must not see it
// as a click of its own.
void WaitForLeftRelease() {
    do {
        MouseButtons(MouseX, MouseY, MouseLeft, MouseRight);
    } while (MouseLeft == -1);
}

Screen ScreenOf(std::int16_t id) {
    switch (id) {
        case EditId:
        case NewId: return Screen::LinkDialog;
        case MoveId: return Screen::LinkMove;
        case DeleteId: return Screen::DeleteConfirmation;
        default: return Screen::ReturnToDesktop;
    }
}

}  // namespace

Screen LinkMenu() {
    const Menu menu = MenuFor(EditedSlot);
    if (menu.unchangeable) DrawNotice(menu);
    DrawMode = 1;
    DrawEntries(menu);
    DrawMode = 0;
    WaitForRightRelease();

    for (;;) {
        PressedButtonId = 0;
        if (MouseLeft == -1) {
            DrawEntries(menu);
            if (PressedButtonId == 0) {
                WaitForLeftRelease();
                return Screen::ReturnToDesktop;
            }
        }
        const std::string key = ReadKey();
        if (key == kEscKey) return Screen::ReturnToDesktop;
        for (const Entry& entry : menu.entries)
            if (key == entry.key) PressedButtonId = entry.id;
        MouseButtons(MouseX, MouseY, MouseLeft, MouseRight);
        if (MouseRight == -1) {
            WaitForRightRelease();
            return Screen::ReturnToDesktop;
        }
        if (PressedButtonId != 0) {
            const std::int16_t id = PressedButtonId;
            PressedButtonId = 0;
            return ScreenOf(id);
        }
    }
}
