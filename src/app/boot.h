#pragma once
// Switches the machine on: reads the command line, makes the host (a
// window, or headless with a script), the emulated PC and the platform, runs
// the shell and shuts everything down, also when something escapes the
// shell (one line on standard error). Returns the exit status: 0 normal
// end, 1 after a fatal failure, 2 for a bad command line or script.
int BootMachine(int argc, char** argv, int (*runShell)());
