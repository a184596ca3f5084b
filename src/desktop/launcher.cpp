#include "desktop/launcher.h"

#include "platform/machine_services.h"
#include "shared/shell_state.h"

namespace {
// Ids 8-16 are slots 1-9, ids 18-48 slots 10-40.
std::int16_t SlotOfLinkId(std::int16_t id) { return static_cast<std::int16_t>(id <= 16 ? id - 7 : id - 8); }
}  // namespace

Screen LaunchLink() {
    const LinkSlot& slot = LinkTable[SlotOfLinkId(PressedButtonId)];
    ChangeDirectory(slot.directory);
    RunCommand(slot.command);
    PressedButtonId = 0;
    return Screen::ResumeAfterProgram;
}
