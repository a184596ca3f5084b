#include "platform/pc_dos_runner.h"

#include "host/common/file_bytes.h"
#include "platform/dos_pc.h"
#include "platform/dos_pc_start.h"
#include "platform/runtime.h"

namespace platform {

namespace {

// More than any program that fits below the display's memory.
constexpr std::size_t kLargestImage = 1u << 20;

DosProgramRun failedRun(DosProgramResult result, std::string message) {
    DosProgramRun run;
    run.result = result;
    run.exitStatus = 1;
    run.message = std::move(message);
    return run;
}

// How the run ended, as the shell is to learn it.
DosProgramRun endedRun(const DosPc& pc, DosPcEnd end, const std::string& shownName, bool dosBoxNamed) {
    DosProgramRun run;
    switch (end) {
        case DosPcEnd::Over:
            if (!pc.refusal().empty()) return failedRun(DosProgramResult::Refused, refusalLine(shownName, pc.refusal(), dosBoxNamed));
            run.exitStatus = pc.exitStatus().value_or(0);
            break;
        case DosPcEnd::CtrlBreak: run.message = shownName + " was ended by Ctrl+Break"; break;
        case DosPcEnd::WindowClosed: break;
        case DosPcEnd::ScriptOver:
            run.message = "the script has no more commands, and " + shownName + " still ran: it was ended";
            break;
    }
    return run;
}

}  // namespace

std::string refusalLine(const std::string& shownName, const std::string& what, bool dosBoxNamed) {
    std::string line = shownName + " was stopped: it needs " + what + ", which this PC does not have";
    if (dosBoxNamed) line += "; --dos-programs=dosbox runs it with DOSBox";
    return line;
}

DosProgramRun PcDosRunner::run(const DosProgramLaunch& launch, const std::function<void()>&) {
    const host::PlainFileBytes image = host::readPlainFile(launch.image, kLargestImage);
    if (image.refusal != host::FileRefusal::None)
        return failedRun(DosProgramResult::CannotPrepare,
                         launch.shownName + " " + host::refusalText(image, kLargestImage, "a DOS program"));
    if (image.bytes.empty())
        return failedRun(DosProgramResult::EmptyImage, launch.shownName + " is empty: there is no program to start");
    Runtime& r = runtime();
    DosPc pc(r.machine);
    startProgram(pc, image.bytes, launch);
    const DosPcEnd end = runDosPc(pc, r.host, settings_.pace);
    return endedRun(pc, end, launch.shownName, settings_.dosBoxNamed);
}

}  // namespace platform
