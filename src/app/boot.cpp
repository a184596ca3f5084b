#include "app/boot.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "app/command_line.h"
#include "app/config_file.h"
#include "app/drive_lock.h"
#include "app/drive_tasks.h"
#include "app/escaped_failure.h"
#include "app/program_files.h"
#include "dos/program_folder.h"
#include "host/common/end_signals.h"
#include "host/common/port_log_file.h"
#include "host/common/temporary_files.h"
#ifdef __EMSCRIPTEN__
#include "host/web/web_host.h"
#else
#include "host/headless/headless_host.h"
#include "host/headless/script.h"
#include "host/sdl/sdl_host.h"
#include "host/sdl/window_state.h"
#endif
#include "machine/machine.h"
#include "platform/dos_paths.h"
#include "platform/file_table.h"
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

}  // namespace

int BootMachine(int argc, char** argv, int (*runShell)()) {
    app::ParsedCommandLine parsed = app::parseCommandLine(argc, argv);
    if (!parsed.error.empty()) {
        std::cerr << "tessarin: " << parsed.error << "\n" << "Try 'tessarin --help'.\n";
        return 2;
    }
    if (parsed.line.task == Task::Help) {
        std::cout << app::usageText();
        return 0;
    }
    if (parsed.line.task == Task::Version) {
        std::cout << "tessarin " << TESSARIN_VERSION << "\n";
        return 0;
    }
    // The config file's defaults, and the command line again over them.
    if (!parsed.line.noConfig) {
        const bool named = !parsed.line.configFile.empty();
        const fs::path file = named ? parsed.line.configFile : app::defaultConfigFile(std::getenv);
        if (!file.empty()) {
            app::ConfigDefaults defaults = app::readConfigFile(file, named);
            if (!defaults.error.empty()) {
                std::cerr << "tessarin: " << defaults.error << "\n";
                return 2;
            }
            parsed = app::parseCommandLine(argc, argv, defaults.line);
            if (!parsed.error.empty()) {
                std::cerr << "tessarin: " << parsed.error << "\n" << "Try 'tessarin --help'.\n";
                return 2;
            }
        }
    }
    CommandLine& line = parsed.line;
    const fs::path here = executableFolder();
    const app::ProgramFiles programFiles = app::findProgramFiles(here);
    switch (line.task) {
        case Task::Help:
        case Task::Version: break;
        case Task::InitDrive: return app::RunInitDrive(line, programFiles);
        case Task::CheckDrive: return app::RunCheckDrive(line, programFiles);
        case Task::Run: break;
    }
    // What a killed run left behind goes before this one writes anything
    // (it makes nothing itself).
    host::removeStaleTemporaries();
    std::unique_ptr<host::Host> theHost;
#ifdef __EMSCRIPTEN__
    // In a page the page is the window.
    theHost = std::make_unique<host::web::WebHost>();
    const bool headlessFailed = false;
#else
    host::HeadlessHost* headlessHost = nullptr;
    if (line.headless) {
        host::HeadlessOptions options;
        options.audioOut = line.audioOut;
        options.finalScreenshot = line.finalScreenshot;
        if (!line.script.empty()) {
            std::string readError;
            auto text = host::readScriptFile(line.script, readError);
            if (!text) {
                std::cerr << "tessarin: " << readError << "\n";
                return 2;
            }
            std::string scriptError;
            host::ScriptSettings settings;
            auto script = host::parseScript(*text, scriptError, &settings);
            if (!script) {
                std::cerr << "tessarin: " << scriptError << "\n";
                return 2;
            }
            options.script = std::move(*script);
            if (settings.clockStartSeconds) options.clockStartSeconds = *settings.clockStartSeconds;
        }
        // The command line's clock wins over the script's.
        if (line.clockSeconds) options.clockStartSeconds = *line.clockSeconds;
        options.volume = line.mute ? 0 : line.volume;
        if (!line.record.empty()) std::cerr << "tessarin: --record is kept only for a window\n";
        auto headless = std::make_unique<host::HeadlessHost>(std::move(options));
        headlessHost = headless.get();
        theHost = std::move(headless);
    } else {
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
            std::cerr << "tessarin: --audio-out and --final-screenshot are kept only with --headless\n";
        theHost = std::make_unique<host::SdlHost>(options);
    }
#endif

    machine::Machine machine(line.soundBlaster);
    try {
        theHost->attach(machine);
    }
#ifndef __EMSCRIPTEN__
    catch (const host::NoDisplay& failure) {
        std::cerr << "tessarin: " << failure.what() << "\n";
        return 2;
    }
#endif
    catch (const std::exception& failure) {
        std::cerr << "tessarin: " << failure.what() << (line.headless ? "" : " (--headless runs without a window)")
                  << "\n";
        return 2;
    }
    // Only now that the run can go on is the user's drive made.
    if (line.drives.empty()) {
        std::optional<fs::path> own = app::OpenOwnDrive(programFiles, line.quiet);
        if (!own) return 2;
        line.drives.emplace_back('C', *own);
    }
    std::optional<app::DriveLock> driveLock;
    for (const auto& [letter, folder] : line.drives) {
        if (letter != 'C') continue;
        std::string lockError;
        driveLock = app::DriveLock::take(folder, lockError);
        if (!driveLock) {
            std::cerr << "tessarin: " << lockError << "\n";
            return 2;
        }
        if (!line.quiet) app::NoteLoneLfFiles(line, programFiles, folder);
    }

    platform::RuntimeOptions options;
    options.bundledInterpreter = programFiles.commandInterpreter;
    options.environmentDefaults = {{"COMSPEC", "C:\\COMMAND.COM"}};
    options.quickStart = line.quickStart;
    // A PC with the card has the BLASTER line that describes it; one without has none.
    if (line.soundBlaster.present) options.environmentDefaults["BLASTER"] = machine::blasterValue(line.soundBlaster);
    platform::Runtime runtime(machine, *theHost, options);
    for (auto& [letter, folder] : line.drives) runtime.drives->mapDrive(letter, folder);
    {
        std::string cwd = line.cwd;
        char drive = cwd.size() >= 2 && cwd[1] == ':' ? static_cast<char>(std::toupper(cwd[0])) : 'C';
        if (!runtime.drives->isMapped(drive)) {
            std::cerr << "tessarin: --cwd " << cwd << ": drive " << drive << ": is not mapped\n";
            return 2;
        }
        runtime.drives->setCurrentDrive(drive);
        if (runtime.drives->changeDirectory(cwd) != platform::PathError::None) {
            std::cerr << "tessarin: --cwd " << cwd << ": no such directory\n";
            return 2;
        }
    }

    // An output that cannot be made ends the run before it starts (the
    // port log says why itself).
    std::unique_ptr<host::PortLogFile> portLog;
    if (!line.portLog.empty()) {
        portLog = std::make_unique<host::PortLogFile>(line.portLog);
        if (!portLog->isOpen()) return 2;
        machine.io.attachLog(portLog.get());
    }
    std::unique_ptr<platform::TextCaptureFile> textOut;
    if (!line.textOut.empty()) {
        textOut = std::make_unique<platform::TextCaptureFile>(line.textOut);
        if (!textOut->isOpen()) {
            std::cerr << "tessarin: cannot write the text output " << line.textOut << "\n";
            return 2;
        }
        runtime.textCapture = textOut.get();
    }

    runtime.closeOutputs = [&portLog, &textOut] {
        if (portLog) portLog->close();
        if (textOut) textOut->close();
    };
    platform::installRuntime(&runtime);
    // The machine leaves the runtime and the port log however this ends.
    struct Detach {
        machine::Machine& machine;
        ~Detach() {
            machine.io.attachLog(nullptr);
            platform::installRuntime(nullptr);
        }
    } detach{machine};
    int status = 1;
    try {
        status = runShell();
    } catch (...) {
        // Whatever the dispatcher did not catch still ends the program
        // properly: files closed, the host's last work done.
        status = ReportEscapedFailure();
    }
    // What the shell did not close itself is incomplete: its file keeps
    // its old content.
    runtime.files->discardAll();
    theHost->programEnding(status);
    // Each output that could not be written was reported as it failed; the
    // run as a whole failed then.
#ifdef __EMSCRIPTEN__
    bool outputsWritten = !headlessFailed;
#else
    bool outputsWritten = !headlessHost || !headlessHost->outputFailed();
#endif
    if (portLog) outputsWritten = portLog->close() && outputsWritten;
    if (textOut) outputsWritten = textOut->close() && outputsWritten;
    if (!outputsWritten) status = 2;
    // Ended by a signal as by a closed window: the signal's own status.
    if (const int signal = host::endSignal(); signal != 0) status = 128 + signal;
    return status;
}
