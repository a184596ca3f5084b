#include "app/native_boot.h"

#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "app/command_line.h"
#include "app/config_file.h"
#include "app/drive_lock.h"
#include "app/drive_tasks.h"
#include "app/program_files.h"
#include "dos/program_folder.h"
#include "host/common/port_log_file.h"
#include "host/common/terminal_lines.h"
#include "host/headless/headless_host.h"
#include "host/headless/script.h"
#include "host/sdl/running_window.h"
#include "host/sdl/sdl_host.h"
#include "host/sdl/start_failure_box.h"
#include "host/sdl/window_state.h"
#include "host/system/end_signals.h"
#include "host/system/temporary_files.h"
#include "machine/machine.h"
#include "platform/dos_emulator.h"
#include "platform/dos_paths.h"
#include "platform/dos_program_routing.h"
#include "platform/host_processes.h"
#include "platform/pc_dos_runner.h"
#include "platform/runtime.h"
#include "platform/text_capture_file.h"

namespace fs = std::filesystem;

namespace {

using app::CommandLine;
using app::Task;

// Without /proc the program's files are looked for in the working directory.
fs::path executableFolder() {
    fs::path folder = dos::programFolder();
    return folder.empty() ? fs::current_path() : folder;
}

// The headless host's options from the command line and its script.
std::optional<host::HeadlessOptions> headlessOptions(const CommandLine& line) {
    host::HeadlessOptions options;
    options.audioOut = line.audioOut;
    options.finalScreenshot = line.finalScreenshot;
    options.verbose = line.verbose;
    if (!line.script.empty()) {
        host::ScriptSettings settings;
        try {
            options.script = host::parseScript(host::readScriptFile(line.script), &settings);
        } catch (const host::HostFailure& failure) {
            host::writeTerminalLine(failure.what());
            return std::nullopt;
        }
        if (settings.clockStartSeconds) options.clockStartSeconds = *settings.clockStartSeconds;
    }
    // The command line's clock wins over the script's.
    if (line.clockSeconds) options.clockStartSeconds = *line.clockSeconds;
    options.volume = line.mute ? 0 : line.volume;
    if (!line.record.empty()) host::writeTerminalLine("--record is kept only for a window");
    return options;
}

// The host the command line asks for, not yet attached; null when it cannot
// be had (the reason is on standard error).
std::unique_ptr<host::Host> hostFor(const CommandLine& line, host::HeadlessHost*& headlessHost) {
    if (line.headless) {
        std::optional<host::HeadlessOptions> options = headlessOptions(line);
        if (!options) return nullptr;
        auto headless = std::make_unique<host::HeadlessHost>(std::move(*options));
        headlessHost = headless.get();
        return headless;
    }
    host::SdlHostOptions options;
    options.fullscreen = line.fullscreen;
    options.scale = line.scale;
    options.quiet = line.quiet;
    options.verbose = line.verbose;
    options.timeOfDayAtStart = line.clockSeconds;
    options.recordFile = line.record;
    options.volume = line.volume;
    options.muted = line.mute;
    options.stateFile = host::windowStateFile(std::getenv);
    if (!line.audioOut.empty() || !line.finalScreenshot.empty())
        host::writeTerminalLine("--audio-out and --final-screenshot are kept only with --headless");
    return std::make_unique<host::SdlHost>(options);
}

// Attaches the host to the machine: opens the window, the sound device, the
// captures. False when it cannot (the reason is on standard error).
bool attachTo(host::Host& theHost, machine::Machine& machine, const CommandLine& line) {
    try {
        theHost.attach(machine);
    } catch (const host::NoDisplay& failure) {
        host::writeTerminalLine(failure.what());
        return false;
    } catch (const host::HostFailure& failure) {
        host::writeTerminalLine(std::string(failure.what()) + (line.headless ? "" : " (--headless runs without a window)"));
        return false;
    }
    return true;
}

// The drives of the command line mapped, and --cwd made current.
bool mapDrives(platform::Runtime& runtime, const CommandLine& line) {
    for (auto& [letter, folder] : line.drives) runtime.drives->mapDrive(letter, folder);
    const std::string& cwd = line.cwd;
    char drive = cwd.size() >= 2 && cwd[1] == ':' ? static_cast<char>(std::toupper(cwd[0])) : 'C';
    if (!runtime.drives->isMapped(drive)) {
        host::writeTerminalLine("--cwd " + cwd + ": drive " + drive + ": is not mapped");
        return false;
    }
    runtime.drives->setCurrentDrive(drive);
    if (runtime.drives->changeDirectory(cwd) != platform::PathError::None) {
        host::writeTerminalLine("--cwd " + cwd + ": no such directory");
        return false;
    }
    return true;
}

// The command line with the config file's defaults under it; false when
// either cannot be read (the reason is on standard error).
bool readConfiguration(int argc, char** argv, app::ParsedCommandLine& parsed) {
    if (parsed.line.noConfig) return true;
    const bool named = !parsed.line.configFile.empty();
    const fs::path file = named ? parsed.line.configFile : app::defaultConfigFile(std::getenv);
    if (file.empty()) return true;
    app::ConfigDefaults defaults = app::readConfigFile(file, named);
    if (!defaults.error.empty()) {
        std::istringstream lines(defaults.error);
        for (std::string bad; std::getline(lines, bad);) host::writeTerminalLine(bad);
        return false;
    }
    parsed = app::parseCommandLine(argc, argv, defaults.line);
    if (!parsed.error.empty()) {
        host::writeTerminalLine(parsed.error);
        host::writeTerminalHint("Try 'tessarin --help'.");
        return false;
    }
    return true;
}

// The user's own drive when the command line names none, and the lock on
// drive C: for this run. False when the run cannot go on (the reason is on
// standard error).
bool takeDrives(CommandLine& line, const app::ProgramFiles& programFiles, std::optional<app::DriveLock>& driveLock,
                fs::path& heldDrive) {
    if (line.drives.empty()) {
        std::optional<fs::path> own = app::OpenOwnDrive(programFiles, line.quiet);
        if (!own) return false;
        line.drives.emplace_back('C', *own);
    }
    for (const auto& [letter, folder] : line.drives) {
        if (letter != 'C') continue;
        std::string lockError;
        driveLock = app::DriveLock::take(folder, lockError);
        if (!driveLock) {
            host::writeTerminalLine(lockError);
            heldDrive = folder;
            return false;
        }
        if (!line.quiet) app::NoteLoneLfFiles(line, programFiles, folder);
    }
    return true;
}

// The window of the shell that holds `drive` comes to the front, which the
// terminal is told; false (the terminal told why) when it cannot.
bool frontRunningShell(const fs::path& drive) {
    const long holder = app::DriveLock::holderProcess(drive);
    const std::string why = holder == 0 ? "the running shell's process is not known" : host::bringWindowToFront(holder);
    if (!why.empty()) {
        host::writeTerminalLine("its window cannot be brought to the front: " + why);
        return false;
    }
    host::writeTerminalLine("the window of the running tessarin (process " + std::to_string(holder) +
                            ") is brought to the front instead");
    return true;
}

// DOS programs on the shell's own PC, unless --dos-programs=dosbox hands
// them to DOSBox as before.
std::shared_ptr<platform::ProgramRunner> programRunner(const CommandLine& line) {
    auto hostProcesses = std::make_unique<platform::HostProcesses>(std::make_unique<platform::DosBoxRunner>());
    if (line.dosProgramsInDosBox) return hostProcesses;
    platform::PcDosSettings settings;
    settings.pace.instructionsPerSecond = line.cpuRate;
    return std::make_shared<platform::DosProgramRouting>(std::move(hostProcesses),
                                                         std::make_unique<platform::PcDosRunner>(settings));
}

}  // namespace


namespace app {

NativeBoot::NativeBoot() = default;
NativeBoot::~NativeBoot() = default;

std::optional<int> NativeBoot::beforeMachine(int argc, char** argv) {
    // Kept for a message box, should the start fail (finish).
    host::keepTerminalLines();
    parsed_ = parseCommandLine(argc, argv);
    if (!parsed_.error.empty()) {
        host::writeTerminalLine(parsed_.error);
        host::writeTerminalHint("Try 'tessarin --help'.");
        return 2;
    }
    if (parsed_.line.task == Task::Help) {
        std::cout << usageText();
        return 0;
    }
    if (parsed_.line.task == Task::Version) {
        std::cout << "tessarin " << TESSARIN_VERSION << "\n";
        return 0;
    }
    // The config file's defaults, and the command line again over them.
    if (!readConfiguration(argc, argv, parsed_)) return 2;
    CommandLine& line = parsed_.line;
    programFiles_ = findProgramFiles(executableFolder());
    switch (line.task) {
        case Task::Help:
        case Task::Version: break;
        case Task::InitDrive: return RunInitDrive(line, programFiles_);
        case Task::TrustDrive: return RunTrustDrive(line);
        case Task::CheckDrive: return RunCheckDrive(line, programFiles_);
        case Task::Run: break;
    }
    // What a killed run left behind goes before this one writes anything
    // (it makes nothing itself).
    host::removeStaleTemporaries();
    return std::nullopt;
}

std::unique_ptr<host::Host> NativeBoot::makeHost() { return hostFor(parsed_.line, headlessHost_); }

bool NativeBoot::attachHost(host::Host& theHost, machine::Machine& machine) {
    return attachTo(theHost, machine, parsed_.line);
}

std::optional<platform::RuntimeOptions> NativeBoot::runtimeOptions() {
    CommandLine& line = parsed_.line;
    // Only now that the run can go on is the user's drive made.
    if (!takeDrives(line, programFiles_, driveLock_, heldDrive_)) return std::nullopt;
    platform::RuntimeOptions options;
    options.bundledInterpreter = programFiles_.commandInterpreter;
    options.helperFolder = programFiles_.helperFolder;
    options.environmentDefaults = {{"COMSPEC", "C:\\COMMAND.COM"}};
    options.quickStart = line.quickStart;
    // Drive C: is the one the shell runs from; without it no drive is the user's.
    options.driveTrust = platform::DriveTrust::Foreign;
    for (const auto& [letter, folder] : line.drives) {
        if (letter != 'C') continue;
        options.driveTrust = IsOwnDrive(folder) ? platform::DriveTrust::Own : platform::DriveTrust::Foreign;
        options.trustDrive = [driveC = folder] { return TrustDriveAlways(driveC); };
    }
    // A PC with the card has the BLASTER line that describes it; one without has none.
    if (line.soundBlaster.present) options.environmentDefaults["BLASTER"] = machine::blasterValue(line.soundBlaster);
    options.programs = programRunner(line);
    return options;
}

// The drives mapped, and the port log and the text output the command line
// asks for: one that cannot be made ends the run before it starts (the port
// log says why itself).
bool NativeBoot::prepareRuntime(platform::Runtime& runtime, machine::Machine& machine) {
    const CommandLine& line = parsed_.line;
    if (!mapDrives(runtime, line)) return false;
    if (!line.portLog.empty()) {
        portLog_ = std::make_unique<host::PortLogFile>(line.portLog);
        if (!portLog_->isOpen()) return false;
        machine.io.attachLog(portLog_.get());
    }
    if (!line.textOut.empty()) {
        textOut_ = std::make_unique<platform::TextCaptureFile>(line.textOut);
        if (!textOut_->isOpen()) {
            host::writeTerminalLine("cannot write the text output " + line.textOut);
            return false;
        }
        runtime.textCapture = textOut_.get();
    }
    runtime.closeOutputs = [this] {
        if (portLog_) portLog_->close();
        if (textOut_) textOut_->close();
    };
    return true;
}

int NativeBoot::afterRun(int status) {
    shellRan_ = true;
    // Each output that could not be written was reported as it failed; the
    // run as a whole failed then.
    bool outputsWritten = !headlessHost_ || !headlessHost_->outputFailed();
    if (portLog_) outputsWritten = portLog_->close() && outputsWritten;
    if (textOut_) outputsWritten = textOut_->close() && outputsWritten;
    if (!outputsWritten) status = 2;
    // Ended by a signal as by a closed window: the signal's own status.
    if (const int signal = host::endSignal(); signal != 0) status = 128 + signal;
    return status;
}

int NativeBoot::finish(int status) {
    const CommandLine& line = parsed_.line;
    if (status == 0 || shellRan_ || line.headless || line.task != Task::Run) return status;
    if (!heldDrive_.empty() && frontRunningShell(heldDrive_)) return status;
    if (::isatty(STDERR_FILENO) == 0) host::showStartFailure(host::keptTerminalLines());
    return status;
}

}  // namespace app
