#include "startup/link_files.h"

#include "platform/dos_services.h"
#include "shared/link_editing.h"
#include "shared/shell_state.h"
#include "startup/startup_sequence.h"

namespace {

enum class LoadingScreen { Shown, None };

// "7" or "10": the digits of the number's printed form without its blank.
std::string LinkFileName(std::int16_t slot) {
    std::string digits = NumberToText(slot);
    digits = slot < 10 ? digits.substr(digits.size() - 1) : digits.substr(digits.size() - 2);
    return digits + ".lnk";
}

void ReadLinkFiles(LoadingScreen loading) {
    FinishReplacingFiles(LinkFolder());
    LinkCounter = 0;
    for (;;) {
        LinkCounter = CheckedInteger(LinkCounter + 1L);
        const std::string name = LinkFileName(LinkCounter);
        if (LinkCounter == 41) return;
        if (loading == LoadingScreen::Shown) SetTextCursor(4, 1);
        OpenFile(LinkFolder() + name, 1, FileMode::ForReading);
        const std::string firstLine = ReadLine(1);
        if (loading == LoadingScreen::Shown) ProgressStep();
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

}  // namespace

std::string LinkFilePath(std::int16_t slot) { return LinkFolder() + LinkFileName(slot); }

void LoadLinks() { ReadLinkFiles(LoadingScreen::Shown); }

void ReloadLinks() { ReadLinkFiles(LoadingScreen::None); }
