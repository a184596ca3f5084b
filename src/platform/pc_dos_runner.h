#pragma once
// The DOS runner of the shell's own PC: the program runs on the machine the
// shell runs on, in its window, its headless virtual time or the page, and
// the shell's screen comes back when it ends (platform/dos_pc.h). It needs
// the platform's runtime installed. A program that needs what this PC does
// not have (protected mode, a 386 instruction, EMS, XMS, an INT with no
// service) is stopped and named with what it needed; a DOS function not
// built answers with error 1 and is named once on the terminal.
#include <cstdint>

#include "platform/dos_pc_loop.h"
#include "platform/dos_runner.h"

namespace platform {

struct PcDosSettings {
    DosPcPace pace;
    // Natively a refused program's line says that DOSBox runs it.
    bool dosBoxNamed = true;
};

class PcDosRunner final : public DosRunner {
public:
    explicit PcDosRunner(PcDosSettings settings = {}) : settings_(settings) {}
    // `beforeStart` is for a program that takes the shell's place: this one
    // runs in it, and it is not called.
    DosProgramRun run(const DosProgramLaunch& launch, const std::function<void()>& beforeStart) override;

private:
    PcDosSettings settings_;
};

// The one line for a program stopped because it needs `what`.
std::string refusalLine(const std::string& shownName, const std::string& what, bool dosBoxNamed);

}  // namespace platform
