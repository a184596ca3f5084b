/*
 * Runs a command line by calling the interpreter inside this process. runCommand points the shared
 * caughtOutput at a local string, writeOutput appends to it, and watch gets the whole text once
 * the interpreter is gone. With a single pointer, only one command can be caught at a time.
 */
#include "page_command.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "command_output.h"
#include "interpreter.h"
#include "page_programs.h"
#include "host/system/host_files.h"
#include "platform/dos_paths.h"
#include "platform/helper_markers.h"

namespace {

// The output of the command that runs; null between commands.
std::string* caughtOutput = nullptr;

}  // namespace

namespace command {

// Text written while no command runs is dropped.
void writeOutput(std::string_view text) {
    if (caughtOutput) caughtOutput->append(text);
}

void flushOutput() {}

}  // namespace command

namespace page {

host::Result<platform::CommandRun> InProgramCommands::runCommand(const platform::CommandLaunch& launch,
                                                                 platform::CommandWatch& watch) {
    page::providePagePrograms();
    for (const auto& [name, value] : launch.environment) setenv(name.c_str(), value.c_str(), 1);
    // Set after the launch's variables, so that a PATH among them cannot win; these settings stay
    // in the process afterwards.
    setenv("PATH", page::kPageProgramFolder, 1);
    setenv(platform::kHelperFolderVariable, page::kPageHelperFolder, 1);
    platform::CommandRun run;
    std::string output;
    {
        // Clears the pointer even when an exception leaves the block, so it never outlives output.
        struct Catch {
            explicit Catch(std::string& output) { caughtOutput = &output; }
            ~Catch() { caughtOutput = nullptr; }
        } caught(output);
        command::Interpreter interpreter(*launch.drives, dos_);
        watch.started();
        try {
            run.exitStatus = interpreter.run(launch.commandLine);
        } catch (const platform::DosProgramsUnavailable& unavailable) {
            // Text caught before the throw still reaches watch below.
            run.shellEnds = unavailable.what();
        }
    }
    watch.output(output);
    return run;
}

// As on Linux, though a page has no program to start.
host::HostFailure InProgramCommands::replaceShell(const platform::HostProgramStart& start) {
    const host::ExecVectors exec(start.arguments, start.environment);
    if (!start.directory.empty() && !host::enterDirectory(start.directory)) return host::systemFailure(errno);
    if (start.beforeStart) start.beforeStart();
    host::replaceProcess(exec);
    // Reached only if the process was not replaced.
    return host::systemFailure(errno);
}

}  // namespace page
