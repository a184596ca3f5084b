#pragma once
#include "shared/screens.h"

// Runs the program of the link whose id is in PressedButtonId, in the
// link's directory, then rebuilds the desktop.
Screen LaunchLink();
