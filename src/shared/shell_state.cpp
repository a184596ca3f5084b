/*
 * Defines the globals the screens share, with two levels of reset: ResetShellState covers the
 * three values a restart needs, and ClearShellState covers the rest and then calls it.
 */
#include "shared/shell_state.h"

#include "shared/link_editing.h"

std::string HomeDir;
std::array<LinkSlot, 41> LinkTable;
Colours ColourScheme;
std::string SoundDevice;

std::int16_t PressedButtonId = 0;
std::int16_t PressedBoxId = 0;
std::int16_t DrawMode = 0;
std::int16_t MouseX = 0;
std::int16_t MouseY = 0;
std::int16_t MouseLeft = 0;
std::int16_t MenuOpen = 0;
std::int16_t MenuRequest = 0;

std::int16_t LinkCounter = 0;
std::int16_t ProgressPos = 0;

void ResetShellState() {
    PressedButtonId = 0;
    LinkCounter = 0;
    ProgressPos = 0;
}

void ClearShellState() {
    HomeDir.clear();
    LinkTable = {};
    ColourScheme = {};
    SoundDevice.clear();
    PressedBoxId = 0;
    DrawMode = 0;
    MouseX = 0;
    MouseY = 0;
    MouseLeft = 0;
    MenuOpen = 0;
    MenuRequest = 0;
    // The link editor's globals live elsewhere and have their own reset.
    ClearLinkEditing();
    ResetShellState();
}
