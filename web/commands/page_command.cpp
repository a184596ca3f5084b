// RunCommand in the page: the command interpreter runs inside the program,
// and what it says is caught for the shell's screen.
#include <cstdlib>
#include <string>
#include <string_view>

#include "command_output.h"
#include "interpreter.h"
#include "page_programs.h"
#include "platform/dos_paths.h"
#include "platform/helper_markers.h"
#include "platform/in_program_command.h"

namespace {

// The output of the command that runs; null between commands.
std::string* caughtOutput = nullptr;

}  // namespace

namespace command {

void writeOutput(std::string_view text) {
    if (caughtOutput) caughtOutput->append(text);
}

void flushOutput() {}

}  // namespace command

namespace platform {

int runCommandInProgram(const std::string& commandLine, const DosDrives& drives,
                        const std::map<std::string, std::string>& environment, std::string& output) {
    page::providePagePrograms();
    for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
    setenv("PATH", page::kPageProgramFolder, 1);
    setenv(platform::kHelperFolderVariable, page::kPageHelperFolder, 1);
    struct Catch {
        explicit Catch(std::string& output) { caughtOutput = &output; }
        ~Catch() { caughtOutput = nullptr; }
    } caught(output);
    command::Interpreter interpreter(drives);
    return interpreter.run(commandLine);
}

}  // namespace platform
