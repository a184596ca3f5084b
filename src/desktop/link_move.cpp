#include "desktop/link_move.h"

#include <cstdint>
#include <string>

#include "desktop/button_ids.h"
#include "desktop/desktop_screen.h"
#include "platform/dos_services.h"
#include "platform/machine_services.h"
#include "shared/key_codes.h"
#include "shared/link_editing.h"
#include "shared/shell_state.h"
#include "toolkit/button.h"
#include "toolkit/font_renderer.h"
#include "toolkit/mouse.h"

namespace {


// The taskbar strip says what to do, or what went wrong; the desktop's
// next entry draws the strip again.
void SayInTaskbar(const std::string& text) {
    MouseCommand("Hide");
    FillBox(106, 456, 595, 477, ColourScheme.face);
    DrawText(text, 110, 458, ColourScheme.buttonText, kPlumeFont, 0);
    MouseCommand("Show");
}

// The desktop without the menu, the link that moves with its caption in
// the title bar's colour.
void DrawMoveScreen(std::int16_t slot) {
    MouseCommand("Hide");
    ClearScreen();
    FloodFill(250, 5, ColourScheme.desktop);
    MouseCommand("Show");
    DrawMode = 1;
    DrawDesktop();
    DrawButton(SlotLeft(slot), SlotTop(slot), kSlotHeight, kSlotWidth, ColourScheme.face, ColourScheme.light,
               ColourScheme.shadow, LinkTable[slot].caption, MouseLeft, -15, -3, ColourScheme.titleBar, 0, DrawMode,
               0);
    DrawMode = 0;
    DrawBars();
}

void WaitForRelease() {
    do {
        MouseButtons(MouseX, MouseY, MouseLeft, MouseRight);
    } while (MouseLeft == -1 || MouseRight == -1);
}

// Until a key or a click, the failure stays in the taskbar.
void SayFailure(Failure failure) {
    SayInTaskbar(std::string("Not moved: ") + FailureMessage(failure) + ". Nothing changed; a key goes on.");
    for (;;) {
        if (!ReadKey().empty()) return;
        MouseButtons(MouseX, MouseY, MouseLeft, MouseRight);
        if (MouseLeft == -1 || MouseRight == -1) {
            WaitForRelease();
            return;
        }
    }
}

// Both files are written in one step: the link there, and here what was
// there (a free slot, or the other link of a swap).
Screen MoveTo(std::int16_t source, std::int16_t target) {
    LinkSlot left = LinkTable[target];
    if (!left.used) left = LinkSlot{};
    PendingLinkChanges = {{target, LinkTable[source]}, {source, left}};
    LinkSaveAsker = Screen::LinkMove;
    return Screen::SaveLinks;
}

}  // namespace

Screen LinkMove() {
    const std::int16_t source = EditedSlot;
    DrawMoveScreen(source);
    // Back from a write that failed: it is said, and nothing moves.
    if (LinkSaveFailure) {
        SayFailure(*LinkSaveFailure);
        LinkSaveFailure.reset();
        PendingLinkChanges.clear();
        return Screen::ReturnToDesktop;
    }
    SayInTaskbar("Click the new place of the link. Esc cancels.");
    for (;;) {
        // The pointer where the button went down, from the previous pass.
        if (MouseLeft == -1) {
            const std::int16_t target = SlotAt(MouseX, MouseY);
            WaitForRelease();
            if (target == 0 || target == source) return Screen::ReturnToDesktop;
            return MoveTo(source, target);
        }
        if (ReadKey() == kEscKey) return Screen::ReturnToDesktop;
        MouseButtons(MouseX, MouseY, MouseLeft, MouseRight);
        if (MouseRight == -1) {
            WaitForRelease();
            return Screen::ReturnToDesktop;
        }
    }
}
