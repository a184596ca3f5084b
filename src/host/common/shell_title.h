#pragma once
// The title a host gives the shell's window: the program's name, with what
// the shell says after it (a notice, or the program that runs in front of
// the desktop). The text is the shell's own: DOS text beside host paths.
#include <string>

namespace host {

inline constexpr const char* kProgramTitle = "Tessarin 2000";

// "Tessarin 2000 — NAME is running; the desktop waits until it ends" while
// `runningProgram` is not empty, else "Tessarin 2000: NOTICE", else the
// program's name alone.
std::string shellTitle(const std::string& notice, const std::string& runningProgram);

}  // namespace host
