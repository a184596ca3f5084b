#include "platform/host_processes.h"

#include <cerrno>

#include "host/system/child_process.h"
#include "host/system/host_files.h"

namespace platform {

namespace {

constexpr int kOutputPollMilliseconds = 10;

}  // namespace

CommandRun HostProcesses::runCommand(const CommandLaunch& launch, CommandWatch& watch) {
    host::ChildLaunch child;
    child.arguments = {launch.interpreter.string(), "/C", launch.commandLine};
    child.environment = launch.environment;
    child.workingDirectory = launch.workingDirectory;
    host::ChildProcess process;
    CommandRun run;
    run.startError = process.start(child);
    if (run.startError != 0) return run;
    watch.started();
    std::string output;
    while (process.readOutput(output, kOutputPollMilliseconds)) {
        watch.output(output);
        output.clear();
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

int HostProcesses::replaceShell(const HostProgramStart& start) {
    const host::ExecVectors exec(start.arguments, start.environment);
    if (!start.directory.empty() && !host::enterDirectory(start.directory)) return errno;
    if (start.beforeStart) start.beforeStart();
    host::replaceProcess(exec);
    return errno;
}

}  // namespace platform
