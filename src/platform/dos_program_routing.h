#pragma once
// A program runner that runs a command line whose first word is a DOS
// program (platform/command_target.h) on its DOS runner directly, and hands
// every other command line, and the host programs that take the shell's
// place, to the runner it wraps. The DOS runner is also the one the stored
// game and ReplaceProgram get. It needs the platform's runtime installed.
#include <memory>

#include "platform/program_runner.h"

namespace platform {

class DosProgramRouting final : public ProgramRunner {
public:
    DosProgramRouting(std::unique_ptr<ProgramRunner> others, std::unique_ptr<DosRunner> dos)
        : others_(std::move(others)), dos_(std::move(dos)) {}

    host::Result<CommandRun> runCommand(const CommandLaunch& launch, CommandWatch& watch) override;
    host::HostFailure replaceShell(const HostProgramStart& start) override { return others_->replaceShell(start); }
    DosRunner& dosPrograms() override { return *dos_; }

private:
    std::unique_ptr<ProgramRunner> others_;
    std::unique_ptr<DosRunner> dos_;
};

}  // namespace platform
