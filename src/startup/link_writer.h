#pragma once
// Writes link files in the form LoadLinks reads: "y", caption, directory
// and command, each line ended by carriage return and line feed, the
// characters as they are (code page 437); a free slot is the single line
// "n", since a free slot still needs its file.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/failure.h"
#include "shared/link_editing.h"
#include "shared/screens.h"
#include "shared/shell_state.h"

// The whole text of a slot's link file. A used slot's texts hold no
// carriage return, which ends a line as LoadLinks reads it. A lone line
// feed, which a file written by hand can hold and LoadLinks keeps in the
// line, is written as it was read, so that a moved link stays what it was;
// the link dialog refuses both in what it is given.
std::string LinkFileText(const LinkSlot& slot);

// Writes the files of every changed slot in one step: a stop at any
// moment leaves all of them old or all of them new. Returns the failure
// when they could not be written, and the drive is then as it was.
std::optional<Failure> WriteLinks(const std::vector<LinkChange>& changes);

// Writes PendingLinkChanges. Then the desktop is built from the files, as a
// restart of the desktop does without the loading screen: returns
// Screen::ReturnToDesktop. When the write fails, the drive is as it was and
// LinkSaveAsker says so: returns it, with LinkSaveFailure set.
Screen SaveLinks();
