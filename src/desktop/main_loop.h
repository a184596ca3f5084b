#pragma once
#include "shared/screens.h"

// The desktop's polling loop; returns the screen one of its exits leads to.
Screen MainLoop();
