#include "desktop/launcher.h"

#include "desktop/button_ids.h"
#include "platform/machine_services.h"
#include "shared/asked_slot.h"
#include "shared/shell_state.h"

Screen LaunchLink() {
    const LinkSlot& slot = LinkTable[SlotOfLinkButtonId(PressedButtonId)];
    ChangeDirectory(slot.directory);
    // A host program from a drive that is not the user's own waits for their answer.
    if (CommandNeedsConsent(slot.command)) {
        AskedSlot = SlotOfLinkButtonId(PressedButtonId);
        PressedButtonId = 0;
        return Screen::HostProgramQuestion;
    }
    RunLinkCommand(slot.caption, slot.command);
    PressedButtonId = 0;
    return Screen::ResumeAfterProgram;
}
