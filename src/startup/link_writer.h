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
#include "shared/shell_state.h"

// The whole text of a slot's link file. A used slot's texts hold no line
// end (the link dialog refuses them).
std::string LinkFileText(const LinkSlot& slot);

struct LinkChange {
    std::int16_t slot;  // 1-40
    LinkSlot link;      // its new content; a free slot when not used
};

// Writes the files of every changed slot in one step: a stop at any
// moment leaves all of them old or all of them new. Returns the failure
// when they could not be written, and the drive is then as it was.
std::optional<Failure> WriteLinks(const std::vector<LinkChange>& changes);
