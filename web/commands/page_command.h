#pragma once
// The page's program runner: no process can be started in a page, so a
// command line runs in the command interpreter's own code inside this
// program, what it writes caught for the shell's screen, and a DOS program
// (from a link, or as the stored game) cannot run at all.
#include "platform/program_runner.h"

namespace page {

// "... is a DOS program: DOS programs need the Linux version": the shell
// ends with that line.
class NoDosPrograms final : public platform::DosRunner {
public:
    platform::DosProgramRun run(const platform::DosProgramLaunch& launch,
                                const std::function<void()>& beforeStart) override;
};

class InProgramCommands final : public platform::ProgramRunner {
public:
    host::Result<platform::CommandRun> runCommand(const platform::CommandLaunch& launch,
                                                  platform::CommandWatch& watch) override;
    host::HostFailure replaceShell(const platform::HostProgramStart& start) override;
    platform::DosRunner& dosPrograms() override { return dos_; }

private:
    NoDosPrograms dos_;
};

}  // namespace page
