#pragma once
// Where the running program was loaded from, as DOS tells a program its own
// path: the shell finds its demo drive and interpreter beside it, pc1 and pc2
// their power.ini.
#include <filesystem>

namespace dos {

// The folder of the running executable, or empty when the system does not
// say (no /proc).
std::filesystem::path programFolder();

}  // namespace dos
