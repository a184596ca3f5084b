/*
 * Finds the link's slot from PressedButtonId, which must hold a link button's id.
 */
#include "desktop/launcher.h"

#include "desktop/button_ids.h"
#include "platform/machine_services.h"
#include "shared/shell_state.h"

Screen LaunchLink() {
    const LinkSlot& slot = LinkTable[SlotOfLinkButtonId(PressedButtonId)];
    ChangeDirectory(slot.directory);
    RunCommand(slot.command);
    // Left set, it would make BuildDesktop go to the start menu.
    PressedButtonId = 0;
    return Screen::ResumeAfterProgram;
}
