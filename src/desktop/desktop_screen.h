#pragma once
// The desktop: title bar, link buttons in four columns, start menu entries,
// Start button, taskbar strip and clock; and its three entries, each of
// which rebuilds it from scratch.
#include "shared/screens.h"

// Draws (DrawMode 1) or hit-tests (DrawMode 0) the desktop's buttons.
void DrawDesktop();
void DrawBars();
// The taskbar clock; also the handler of the minute event.
void DrawClock();

Screen ShowDesktop();
Screen ResumeAfterProgram();
Screen ReturnToDesktop();

// The three start menu entries, top to bottom, MenuRequest cleared after each.
void DrawStartMenuEntries();
