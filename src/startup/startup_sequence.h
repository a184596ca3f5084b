#pragma once
// The start-up sequence and its loading screen; also the restart entry.
#include "shared/screens.h"

// Steps 1 to 11 of the start-up: loading panel, HomeDir, fonts, links and
// settings with the progress bar. Returns the desktop entry. RestartShell
// is this same screen entered again through the dispatcher.
Screen RunStartUp();

// One step of the loading progress bar: waits a tick and draws the next box.
void ProgressStep();
