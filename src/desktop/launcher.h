#pragma once
#include "shared/screens.h"

// Runs the program of the link whose id is in PressedButtonId, in the
// link's directory, then rebuilds the desktop. A host program from a drive
// that is not the user's own is asked about first (HostProgramQuestion).
Screen LaunchLink();
