#pragma once
// "New link" (a free slot) and "Edit link" (a shown one) for the slot
// EditedSlot: the caption, the command and the directory in three fields,
// " OK " and "Cancel". The caption's width is shown against its button as
// it is typed. " OK " refuses what a link file cannot hold, with a line
// that says what to change:
//
//   a line end in a field       (a link file written by hand can hold one)
//   a caption wider than its button
//   an empty command
//   a command longer than the 124 characters a command line holds
//   a directory that does not exist on the drive (a second " OK " keeps it)
//
// Keys: characters and Backspace go to the field that has the keys, Enter
// goes to the next field and in the last one is " OK ", Esc is "Cancel"; a
// click on a field gives it the keys.
#include <cstdint>

#include "shared/screens.h"

// Pixels of a caption's width that fit on a link's button, pressed look
// included: from 13 pixels right of the face's left edge to just before its
// right edge.
constexpr std::int16_t kCaptionRoom = 126;
// The longest command line the command interpreter takes.
constexpr std::int16_t kLongestCommand = 124;

// Returns Screen::SaveLinks for " OK " (PendingLinkChanges holds the link),
// Screen::ReturnToDesktop for "Cancel". A write that fails comes back here
// and is said in the dialog, with the texts as they were given.
Screen LinkDialog();
