#pragma once
// The native build's program runner: a command line runs in the command
// interpreter as a host process whose output the shell reads as it comes,
// a host program takes the shell's place by exec, and DOS programs go to
// the DOS runner it was made with.
#include <memory>

#include "platform/program_runner.h"

namespace platform {

class HostProcesses final : public ProgramRunner {
public:
    explicit HostProcesses(std::unique_ptr<DosRunner> dos) : dos_(std::move(dos)) {}

    host::Result<CommandRun> runCommand(const CommandLaunch& launch, CommandWatch& watch) override;
    host::HostFailure replaceShell(const HostProgramStart& start) override;
    DosRunner& dosPrograms() override { return *dos_; }

private:
    std::unique_ptr<DosRunner> dos_;
};

}  // namespace platform
