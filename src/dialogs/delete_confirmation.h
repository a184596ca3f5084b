#pragma once
// "Delete this link?" with "Yes" and "No" (the keys y and n too, Esc is
// "No"). "Yes" makes the slot EditedSlot free: its file becomes the single
// line "n", since a free slot still needs its file.
#include "shared/screens.h"

// Returns Screen::SaveLinks for "Yes", Screen::ReturnToDesktop for "No". A
// write that fails comes back here and is said in the window, which stays.
Screen DeleteConfirmation();
