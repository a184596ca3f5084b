/*
 * Fills LinkTable from the numbered link files through one reader, which both entry points share
 * and which runs with or without the loading screen. It works with file number 1 and the shared
 * LinkCounter, so file 1 must be free on entry.
 */
#include "startup/link_files.h"

#include "platform/dos_services.h"
#include "shared/link_editing.h"
#include "shared/shell_state.h"
#include "startup/progress_step.h"

namespace {

enum class LoadingScreen { Shown, None };

// "7" or "10": the digits of the number's printed form without its blank.
std::string LinkFileName(std::int16_t slot) {
    std::string digits = NumberToText(slot);
    digits = slot < 10 ? digits.substr(digits.size() - 1) : digits.substr(digits.size() - 2);
    return digits + ".lnk";
}

// `where` names the shell function a failure is reported in: LoadLinks at
// start, ReloadLinks after a change.
void ReadLinkFiles(LoadingScreen loading, Where where) {
    // Must come before the loop, which could otherwise read a mixture of old and new files.
    FinishReplacingFiles(LinkFolder(), where);
    LinkCounter = 0;
    for (;;) {
        LinkCounter = CheckedInteger(LinkCounter + 1L, where);
        const std::string name = LinkFileName(LinkCounter);
        // Slots 1 to 40 are read, and LinkCounter is left at 41.
        if (LinkCounter == 41) return;
        if (loading == LoadingScreen::Shown) SetTextCursor(4, 1, where);
        OpenFile(LinkFolder() + name, 1, FileMode::ForReading, 0, where);
        const std::string firstLine = ReadLine(1, where);
        if (loading == LoadingScreen::Shown) ProgressStep();
        LinkSlot& slot = LinkTable[LinkCounter];
        // Any first line other than exactly "y" marks the slot free; its caption, directory and
        // command then keep their earlier values.
        slot.used = firstLine == "y";
        if (slot.used) {
            slot.caption = ReadLine(1, where);
            slot.directory = ReadLine(1, where);
            slot.command = ReadLine(1, where);
        }
        CloseFile(1, where);
    }
}

}  // namespace

std::string LinkFilePath(std::int16_t slot) { return LinkFolder() + LinkFileName(slot); }

void LoadLinks() { ReadLinkFiles(LoadingScreen::Shown, Where::current()); }

void ReloadLinks() { ReadLinkFiles(LoadingScreen::None, Where::current()); }
