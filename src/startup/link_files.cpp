#include "startup/link_files.h"

#include "platform/dos_services.h"
#include "shared/shell_state.h"
#include "startup/progress_step.h"

namespace {

// "7" or "10": the digits of the number's printed form without its blank.
std::string LinkFileName(std::int16_t slot) {
    std::string digits = NumberToText(slot);
    digits = slot < 10 ? digits.substr(digits.size() - 1) : digits.substr(digits.size() - 2);
    return digits + ".lnk";
}

}  // namespace

void LoadLinks() {
    for (;;) {
        LinkCounter = CheckedInteger(LinkCounter + 1L);
        const std::string name = LinkFileName(LinkCounter);
        if (LinkCounter == 41) return;
        SetTextCursor(4, 1);
        OpenFile(HomeDir + "desktop\\" + name, 1, FileMode::ForReading);
        const std::string firstLine = ReadLine(1);
        ProgressStep();
        LinkSlot& slot = LinkTable[LinkCounter];
        slot.used = firstLine == "y";
        if (slot.used) {
            slot.caption = ReadLine(1);
            slot.directory = ReadLine(1);
            slot.command = ReadLine(1);
        }
        CloseFile(1);
    }
}
