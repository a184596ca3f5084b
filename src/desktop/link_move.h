#pragma once
// "Move link": the next left click on another slot moves the link of
// EditedSlot there, or swaps the two links when that slot holds one. Both
// files change in one step. Esc, the right button, or a click on no other
// slot changes nothing.
#include "shared/screens.h"

// Returns Screen::SaveLinks for a move, else Screen::ReturnToDesktop. A
// write that fails comes back here and is said in the taskbar until a key
// or a click.
Screen LinkMove();
