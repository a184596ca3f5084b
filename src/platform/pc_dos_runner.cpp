/*
 * Runs a DOS program on the machine the shell itself uses and turns each way the run can stop into
 * a DosProgramRun. The image is read and checked, given its DOS path, started in a DosPc and
 * driven by runDosPc until it ends, and endedRun then translates that end. Whatever stops the
 * program before the loop returns early through failedRun, with a message for the user instead of
 * a raised failure.
 */
#include "platform/pc_dos_runner.h"

#include <ctime>

#include "host/common/file_bytes.h"
#include "host/common/terminal_lines.h"
#include "host/system/descriptor_calls.h"
#include "platform/dos_environment.h"
#include "platform/dos_pc.h"
#include "platform/runtime.h"

namespace platform {

namespace {

// More than any program that fits below the display's memory.
constexpr std::size_t kLargestImage = 1u << 20;

// Exit status 1 lets a caller that looks only at the status see the failure too.
DosProgramRun failedRun(DosProgramResult result, std::string message) {
    DosProgramRun run;
    run.result = result;
    run.exitStatus = 1;
    run.message = std::move(message);
    return run;
}

// A headless run's clock starts at one moment, so that every run is the same.
constexpr machine::bios::DateTime kHeadlessStart{1994, 6, 1, 12, 0, 0};

machine::bios::DateTime startTime(EmulatorDisplay display) {
    if (display == EmulatorDisplay::Headless) return kHeadlessStart;
    const host::LocalTime t = host::localTimeOf(static_cast<std::int64_t>(std::time(nullptr)));
    return {t.year, t.month, t.day, t.hour, t.minute, t.second};
}

// The program's name on its drive ("C:\GAMES\GUESS.COM"); empty for a
// file on none.
std::string dosPathOf(const DosDrives& drives, const std::filesystem::path& image) {
    const std::filesystem::path folder = drives.driveFolderOf(image);
    if (folder.empty()) return {};
    // Letters are tried from A upwards, so when two drives share a host folder the first letter
    // names the program.
    for (char drive = 'A'; drive <= 'Z'; ++drive) {
        if (!drives.isMapped(drive) || drives.hostFolder(drive) != folder) continue;
        std::string path = std::string(1, drive) + ":";
        // With C: on /dos and the image /dos/GAMES/GUESS.COM, the parts GAMES and GUESS.COM are
        // appended to "C:" and give "C:\GAMES\GUESS.COM".
        for (const std::filesystem::path& part : image.lexically_relative(folder)) path += "\\" + part.string();
        return path;
    }
    return {};
}

// COMSPEC, PATH and PROMPT of the shell's environment where they are DOS's
// own (no host path), for the program's environment.
std::vector<std::string> programEnvironment(const DosEnvironment& shell) {
    std::vector<std::string> variables;
    for (const char* name : {"COMSPEC", "PATH", "PROMPT"}) {
        const std::string value = shell.value(name);
        // DOS paths are written with backslashes, so a forward slash is taken as the sign of a
        // host path and the whole variable is left out. An unset one is left out as well, not
        // passed on empty.
        if (!value.empty() && value.find('/') == std::string::npos) variables.push_back(std::string(name) + "=" + value);
    }
    return variables;
}

// Each word brings its own leading space: the arguments A and B give " A B", and no arguments give
// an empty tail.
std::string commandTail(const std::vector<std::string>& arguments) {
    std::string tail;
    for (const std::string& word : arguments) tail += " " + word;
    return tail;
}

// How the run ended, as the shell is to learn it.
DosProgramRun endedRun(const DosPc& pc, DosPcEnd end, const std::string& shownName, bool dosBoxNamed) {
    DosProgramRun run;
    switch (end) {
        case DosPcEnd::Over:
            // A refused program also ends as Over, so the refusal must be looked at before the
            // exit status; otherwise it would pass for a normal end.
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
    // The size limit bounds what is read into memory; an empty file passes this check and gets its
    // own result below.
    const host::PlainFileBytes image = host::readPlainFile(launch.image, kLargestImage);
    if (image.refusal != host::FileRefusal::None)
        return failedRun(DosProgramResult::CannotPrepare,
                         launch.shownName + " " + host::refusalText(image, kLargestImage, "a DOS program"));
    if (image.bytes.empty())
        return failedRun(DosProgramResult::EmptyImage, launch.shownName + " is empty: there is no program to start");
    Runtime& r = runtime();
    const std::string dosPath = dosPathOf(*r.drives, launch.image);
    if (dosPath.empty())
        return failedRun(DosProgramResult::CannotPrepare, launch.shownName + " is on no drive of this PC");
    // The machine's clock catches up with the host's before the PC is built on it, so the program
    // does not begin in the past.
    r.machine.advanceTo(r.host.now());
    const auto unbuilt = [&launch](const std::string& what) {
        host::writeTerminalLine(launch.shownName + " asked for " + what +
                                ", which this PC does not have: it was answered with error 1");
    };
    DosPc pc(r.machine, {*r.drives, startTime(launch.display), settings_.pace.instructionsPerSecond, unbuilt});
    // A result other than 0 is a DOS error number, and the loop below is then not entered.
    if (const std::uint16_t error = pc.start(dosPath, commandTail(launch.arguments), programEnvironment(r.environment));
        error != 0)
        return failedRun(DosProgramResult::CannotStart,
                         launch.shownName + " cannot be started: DOS error " + std::to_string(error));
    const DosPcEnd end = runDosPc(pc, r.host, settings_.pace);
    return endedRun(pc, end, launch.shownName, settings_.dosBoxNamed);
}

}  // namespace platform
