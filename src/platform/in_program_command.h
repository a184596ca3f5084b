#pragma once
// Where no process can be started (the page build), RunCommand carries out
// the command line inside this program: the command interpreter's own code
// with what it writes in `output`. The page build's command library defines
// it; the native build never calls it.
#include <map>
#include <string>

namespace platform {

class DosDrives;

// Runs one command line on `drives` with `environment` set, and returns its
// exit status.
int runCommandInProgram(const std::string& commandLine, const DosDrives& drives,
                        const std::map<std::string, std::string>& environment, std::string& output);

}  // namespace platform
