#pragma once
#include "shared/screens.h"

// Reads "tessarin.ini" ([sound] and [colours]) as file 1, left open.
void LoadSettings();
// Takes the colours and "tsx.ini" over, plays the start sound and paints
// the desktop colour; returns the desktop entry.
Screen ApplySettings();
