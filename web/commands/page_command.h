#pragma once
// The page's program runner: no process can be started in a page, so a
// command line runs in the command interpreter's own code inside this
// program, what it writes caught for the shell's screen, and a DOS program
// (from a link, or as the stored game) runs on the shell's own PC.
#include "platform/pc_dos_runner.h"
#include "platform/program_runner.h"

namespace page {

class InProgramCommands final : public platform::ProgramRunner {
public:
    host::Result<platform::CommandRun> runCommand(const platform::CommandLaunch& launch,
                                                  platform::CommandWatch& watch) override;
    host::HostFailure replaceShell(const platform::HostProgramStart& start) override;
    platform::DosRunner& dosPrograms() override { return dos_; }

private:
    // A page has no DOSBox to name.
    platform::PcDosRunner dos_{platform::PcDosSettings{{}, false}};
};

}  // namespace page
