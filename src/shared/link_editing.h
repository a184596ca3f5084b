#pragma once
// The shared state of the link editor, which works beside the desktop on
// the right mouse button: whether it is on, the right button as the main
// loop read it last, the slot the editor works on, and a change on its way
// to the drive.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/failure.h"
#include "shared/screens.h"
#include "shared/shell_state.h"

enum class LinkEditor { On, Off };

// Off for a kiosk (--no-link-editor): the right button does nothing.
extern LinkEditor LinkEditorSetting;
// -1 when the right button was down at the main loop's last poll, else 0.
extern std::int16_t MouseRight;
// The slot (1-40) a right click opened the link menu for.
extern std::int16_t EditedSlot;

// One slot's new content; a free slot when the link is not used.
struct LinkChange {
    std::int16_t slot;
    LinkSlot link;
};
// What Screen::SaveLinks writes, all in one step, and the screen that
// asked for it, which it goes back to when the write fails, with the
// failure in LinkSaveFailure (cleared by the screen that shows it).
extern std::vector<LinkChange> PendingLinkChanges;
extern Screen LinkSaveAsker;
extern std::optional<Failure> LinkSaveFailure;

// HomeDir + "desktop\": the folder of the link files.
std::string LinkFolder();

// As at program start, the setting included.
void ClearLinkEditing();
