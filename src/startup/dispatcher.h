#pragma once
// The one loop that calls the shell's screens: each returns the next one.
// Returns the program's exit status (0 normal end, 1 after a failure).
int RunShell();
