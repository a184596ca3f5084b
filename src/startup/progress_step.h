#pragma once
// The loading screen's progress bar, advanced by the start-up sequence and
// by the loading of links and settings as they go.

// One step of the loading progress bar: waits a tick and draws the next box.
void ProgressStep();
