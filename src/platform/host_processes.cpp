/*
 * Runs a command line as a child process while handing its output to the watch, or puts a host
 * program in the place of this process; a failed start comes back as a host failure.
 */
#include "platform/host_processes.h"

#include <cerrno>

#include "host/system/child_process.h"
#include "host/system/host_files.h"

namespace platform {

namespace {

constexpr int kOutputPollMilliseconds = 10;

}  // namespace

host::Result<CommandRun> HostProcesses::runCommand(const CommandLaunch& launch, CommandWatch& watch) {
    host::ChildLaunch child;
    child.arguments = {launch.interpreter.string(), "/C", launch.commandLine};
    child.environment = launch.environment;
    child.workingDirectory = launch.workingDirectory;
    host::ChildProcess process;
    if (const int error = process.start(child); error != 0) return host::systemFailure(error);
    CommandRun run;
    watch.started();
    std::string output;
    while (process.readOutput(output, kOutputPollMilliseconds)) {
        watch.output(output);
        output.clear();
        // After terminate the loop still reads until readOutput returns false, so what the command
        // wrote before its end reaches the watch.
        if (watch.shouldEnd()) {
            process.terminate();
            run.askedToEnd = true;
        }
    }
    watch.output(output);
    // Nothing of a command asked to end outlives the shell.
    if (run.askedToEnd) process.endGroup();
    run.exitStatus = process.exitStatus();
    return run;
}

host::HostFailure HostProcesses::replaceShell(const HostProgramStart& start) {
    const host::ExecVectors exec(start.arguments, start.environment);
    // A directory that cannot be entered returns here, before beforeStart has run.
    if (!start.directory.empty() && !host::enterDirectory(start.directory)) return host::systemFailure(errno);
    if (start.beforeStart) start.beforeStart();
    host::replaceProcess(exec);
    // Reached only when the replacement failed, so errno gives the reason.
    return host::systemFailure(errno);
}

}  // namespace platform
