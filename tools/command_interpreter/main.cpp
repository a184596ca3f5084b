// tessarin-command /C <command line>: runs one command line and passes on
// its exit status. The DOS drives come from the environment the shell sets
// (TESSARIN_DRIVE_C and the like); without them C: is the working directory.
#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "command_line.h"
#include "command_output.h"
#include "host/system/temporary_files.h"
#include "interpreter.h"
#include "platform/dos_emulator.h"

namespace {

// A signal that ends the interpreter removes the copy it interrupts. SIGHUP
// comes when the shell is gone; it is passed on to the program the
// interpreter runs (its process group), which then ends with it.
void endedBySignal(int signal) {
    host::removeTemporariesNow();
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    sigaction(signal, &byDefault, nullptr);
    if (signal == SIGHUP) kill(0, SIGHUP);
    raise(signal);
}

void removeCopiesAtSignals() {
    struct sigaction caught {};
    caught.sa_handler = endedBySignal;
    sigemptyset(&caught.sa_mask);
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &caught, nullptr);
}

int runCommand(const command::Command& command) {
    platform::DosDrives drives = platform::DosDrives::importFrom([](const char* name) { return std::getenv(name); });
    if (!drives.isMapped(drives.currentDrive())) {
        std::error_code error;
        drives.mapDrive('C', std::filesystem::current_path(error));
        drives.setCurrentDrive('C');
    }
    platform::DosBoxRunner dosBox;
    command::Interpreter interpreter(std::move(drives), dosBox, command::runRulesFromEnvironment(command.line));
    int status = interpreter.run(command);
    command::flushOutput();
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    // Whatever fails ends the interpreter with one line where its messages
    // go, as a DOS command interpreter would say it; stdio, since nothing
    // here may need memory.
    removeCopiesAtSignals();
    try {
        std::optional<command::Command> command = command::commandOfArguments({argv + std::min(argc, 1), argv + argc});
        if (!command) {
            std::fputs("usage: tessarin-command /C <command line>\n", stderr);
            return 2;
        }
        return runCommand(*command);
    } catch (const std::bad_alloc&) {
        std::fflush(stdout);
        std::fputs("Out of memory\n", stdout);
    } catch (const std::exception& failure) {
        std::fflush(stdout);
        std::fprintf(stdout, "%s\n", failure.what());
    }
    std::fflush(stdout);
    return 1;
}
