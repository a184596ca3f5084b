#pragma once
#include <cstdint>
#include <string>

// Reads desktop\1.lnk to 40.lnk into LinkTable, one progress step each. A
// change of the link editor that a stop cut short is finished first.
void LoadLinks();
// The same without the loading screen: after the link editor changed the
// files, the desktop is built from what is on the drive.
void ReloadLinks();

// LinkFolder() + "7.lnk": the file of a slot.
std::string LinkFilePath(std::int16_t slot);
