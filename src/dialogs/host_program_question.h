#pragma once
// Asked before a link starts a host program from a drive that is not the
// user's own: the command shown, and "Once", "Always" (the drive is the
// user's own from then on) or "No" (the keys o, a and n too; Esc is "No").
#include "shared/screens.h"

// The command of AskedSlot (shared/asked_slot.h). "Once" and "Always" run the command in the slot's directory (made
// current already) and return Screen::ResumeAfterProgram; "No" runs
// nothing and returns Screen::ReturnToDesktop.
Screen HostProgramQuestion();
