#pragma once
// The hidden key o: the game stored as a text file in "c:\tessarin\spel1.qsx"
// is unpacked into "hetspel.qsx" in the current directory and takes the
// shell's place.

// Copies the stored game's lines (all but the header line), shows how many
// at the text cursor, waits for a key or the next minute tick and starts
// the game in place of the shell. Never returns: the game ends to the
// operating system, and every failure ends the shell.
[[noreturn]] void GameRunner();
