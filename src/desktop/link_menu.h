#pragma once
// The link menu: a right click on a link's button opens it beside the
// button with "Edit link", "Move link", "Delete link" and "Cancel"; on a
// free slot with "New link" and "Cancel"; on a drive that cannot be changed
// with a line that says so and "Cancel". Each entry is also chosen by the
// key of its first letter; Esc, or a click anywhere else, closes it and
// changes nothing. The slot is EditedSlot.
#include "shared/screens.h"

// Returns the screen of the chosen entry: Screen::LinkDialog (new and
// edit), Screen::LinkMove, Screen::DeleteConfirmation, or
// Screen::ReturnToDesktop when the menu is closed.
Screen LinkMenu();
