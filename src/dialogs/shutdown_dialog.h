#pragma once
// The shutdown dialog "Do you want to:": switch the computer off, restart
// it, leave for the operating system, or restart the shell. The choice is
// kept in HomeDir + "tsx.ini" across runs.
#include <cstdint>

#include "shared/screens.h"

// Runs the dialog until a choice is confirmed or it is cancelled. Returns
// Screen::StartUp for the shell's restart, Screen::ReturnToDesktop for
// "Cancel", Screen::End after the other three choices.
Screen ShutdownDialog();

// One pass over the four option boxes, their crosses and the two buttons:
// drawn with DrawMode 1, hit-tested (crosses drawn again) with DrawMode 0.
void DrawShutdownControls();

// Plays the quit sound on SoundDevice and returns when it has finished.
void QuitSound();

// The colour a confirmed line flashes in: dialogText one step lighter, or
// one step darker for white.
std::int16_t HighlightColour();
