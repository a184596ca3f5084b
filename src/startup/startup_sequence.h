#pragma once
// The start-up sequence and its loading screen; also the restart entry.
#include "shared/screens.h"

// Steps 1 to 11 of the start-up: loading panel, HomeDir, fonts, links and
// settings with the progress bar. Returns the desktop entry. RestartShell
// is this same screen entered again through the dispatcher.
Screen RunStartUp();
