// RunCommand in the page: the command interpreter runs inside the program,
// its output caught from std::cout.
#include <cstdlib>
#include <iostream>
#include <sstream>

#include "interpreter.h"
#include "page_programs.h"
#include "platform/dos_paths.h"
#include "platform/helper_markers.h"
#include "platform/in_program_command.h"

namespace platform {

int runCommandInProgram(const std::string& commandLine, const DosDrives& drives,
                        const std::map<std::string, std::string>& environment, std::string& output) {
    page::providePagePrograms();
    for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
    setenv("PATH", page::kPageProgramFolder, 1);
    setenv(platform::kHelperFolderVariable, page::kPageHelperFolder, 1);
    std::ostringstream caught;
    std::streambuf* before = std::cout.rdbuf(caught.rdbuf());
    struct Restore {
        std::streambuf* before;
        ~Restore() { std::cout.rdbuf(before); }
    } restore{before};
    command::Interpreter interpreter(drives);
    const int status = interpreter.run(commandLine);
    std::cout.flush();
    output += caught.str();
    return status;
}

}  // namespace platform
