#include "app/boot.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/escaped_failure.h"
#include "dos/program_folder.h"
#include "host/common/end_signals.h"
#include "host/common/port_log_file.h"
#include "host/headless/headless_host.h"
#include "host/headless/script.h"
#include "host/sdl/sdl_host.h"
#include "machine/machine.h"
#include "platform/dos_paths.h"
#include "platform/file_table.h"
#include "platform/runtime.h"
#include "platform/text_capture_file.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kUsage =
    "Usage: tessarin [options]\n"
    "Tessarin 2000: a desktop shell on an emulated DOS PC.\n"
    "\n"
    "  --drive C=DIR           map DOS drive C: to the folder DIR (repeatable;\n"
    "                          default: the bundled demo drive)\n"
    "  --cwd DOSPATH           DOS current directory at start (default C:\\)\n"
    "  --fullscreen            start in fullscreen (Alt+Enter toggles)\n"
    "  --headless              run without a window, on a virtual clock\n"
    "  --script FILE           headless input script ('-' reads standard input);\n"
    "                          implies --headless\n"
    "  --clock HH:MM:SS        time of day the virtual clock starts at (default 12:00:00)\n"
    "  --audio-out FILE.wav    everything the shell plays, in machine time\n"
    "  --text-out FILE         everything written at the text cursor, as lines\n"
    "  --final-screenshot FILE.png  the screen as it was when the program ended\n"
    "  --port-log FILE         one line per I/O port access\n"
    "  --blaster-port HEX      the sound card's base port: 210, 220 (default), 230,\n"
    "                          240, 250, 260 or 280\n"
    "  --blaster-dma N         the sound card's DMA channel: 0, 1 (default) or 3\n"
    "  --no-soundcard          a PC without a sound card (and without BLASTER)\n"
    "  --help                  this text\n"
    "  --version               the version\n"
    "\n"
    "Script commands, one a line ('#' starts a comment):\n"
    "  wait SECONDS | move X Y | down | up | right-down | right-up | click X Y\n"
    "  key NAME | type TEXT | screenshot FILE.png [--pointer] | quit\n"
    "  key names: one character, esc, enter, backspace, tab, space, f1-f12,\n"
    "  up, down, left, right, ctrl-break\n"
    "\n"
    "Exit status: 0 normal end, 1 after a fatal failure, 2 bad command line or script\n"
    "or an output file that could not be written, 128 + N after signal N (SIGINT,\n"
    "SIGTERM, SIGHUP); the stored game's (or DOSBox's) once it took the shell's place.\n";

struct CommandLine {
    std::vector<std::pair<char, fs::path>> drives;
    std::string cwd = "C:\\";
    bool headless = false;
    bool fullscreen = false;
    std::string script;
    double clockSeconds = 12 * 3600.0;
    std::string audioOut, textOut, finalScreenshot, portLog;
    machine::SoundBlasterSettings soundBlaster;
};

// Without /proc the demo drive is looked for in the working directory.
fs::path executableFolder() {
    fs::path folder = dos::programFolder();
    return folder.empty() ? fs::current_path() : folder;
}

std::optional<double> parseClock(const std::string& text) {
    int h, m, s;
    char tail;
    if (std::sscanf(text.c_str(), "%d:%d:%d%c", &h, &m, &s, &tail) != 3) return std::nullopt;
    if (h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 59) return std::nullopt;
    return h * 3600.0 + m * 60.0 + s;
}

// Returns an error message, empty when the line was good.
std::string parseCommandLine(int argc, char** argv, CommandLine& line, bool& exitNow) {
    exitNow = false;
    for (int i = 1; i < argc; ++i) {
        std::string option = argv[i];
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= argc) return std::nullopt;
            return std::string(argv[++i]);
        };
        if (option == "--help" || option == "-h") {
            std::cout << kUsage;
            exitNow = true;
            return {};
        }
        if (option == "--version") {
            std::cout << "tessarin " << TESSARIN_VERSION << "\n";
            exitNow = true;
            return {};
        }
        if (option == "--headless") {
            line.headless = true;
            continue;
        }
        if (option == "--fullscreen") {
            line.fullscreen = true;
            continue;
        }
        // --- Sound card options.
        if (option == "--no-soundcard") {
            line.soundBlaster.present = false;
            continue;
        }
        if (option == "--blaster-port" || option == "--blaster-dma") {
            auto v = value();
            char* end = nullptr;
            const long number = v ? std::strtol(v->c_str(), &end, option == "--blaster-port" ? 16 : 10) : -1;
            const bool whole = v && !v->empty() && *end == '\0';
            if (option == "--blaster-port") {
                if (!whole || !machine::SoundBlasterSettings::isBasePort(static_cast<unsigned>(number)))
                    return "--blaster-port takes 210, 220, 230, 240, 250, 260 or 280";
                line.soundBlaster.basePort = static_cast<std::uint16_t>(number);
            } else {
                if (!whole || !machine::SoundBlasterSettings::isDmaChannel(static_cast<int>(number)))
                    return "--blaster-dma takes 0, 1 or 3";
                line.soundBlaster.dmaChannel = static_cast<int>(number);
            }
            continue;
        }
        // --- End of the sound card options.

        std::optional<std::string> v;
        if (option == "--drive" || option == "--cwd" || option == "--script" || option == "--clock" ||
            option == "--audio-out" || option == "--text-out" || option == "--final-screenshot" ||
            option == "--port-log") {
            v = value();
            if (!v) return option + " needs a value";
        } else {
            return "unknown option '" + option + "'";
        }
        if (option == "--drive") {
            auto eq = v->find('=');
            if (eq != 1 || !std::isalpha(static_cast<unsigned char>((*v)[0])) || v->size() < 3)
                return "--drive takes LETTER=FOLDER, e.g. C=demo";
            fs::path folder = v->substr(2);
            if (!fs::is_directory(folder)) return "--drive " + *v + ": no such folder";
            line.drives.emplace_back(static_cast<char>(std::toupper((*v)[0])), fs::absolute(folder));
        } else if (option == "--cwd") {
            line.cwd = *v;
        } else if (option == "--script") {
            line.script = *v;
            line.headless = true;
        } else if (option == "--clock") {
            auto seconds = parseClock(*v);
            if (!seconds) return "--clock takes HH:MM:SS";
            line.clockSeconds = *seconds;
        } else if (option == "--audio-out") {
            line.audioOut = *v;
        } else if (option == "--text-out") {
            line.textOut = *v;
        } else if (option == "--final-screenshot") {
            line.finalScreenshot = *v;
        } else if (option == "--port-log") {
            line.portLog = *v;
        }
    }
    return {};
}

}  // namespace

int BootMachine(int argc, char** argv, int (*runShell)()) {
    CommandLine line;
    bool exitNow = false;
    std::string error = parseCommandLine(argc, argv, line, exitNow);
    if (exitNow) return 0;
    if (!error.empty()) {
        std::cerr << "tessarin: " << error << "\n" << "Try 'tessarin --help'.\n";
        return 2;
    }
    const fs::path here = executableFolder();
    if (line.drives.empty()) {
        fs::path demo = here / "demo-drive";
        if (!fs::is_directory(demo)) {
            std::cerr << "tessarin: the bundled demo drive is missing (" << demo.string()
                      << "); give a drive with --drive C=FOLDER\n";
            return 2;
        }
        line.drives.emplace_back('C', demo);
    }

    std::unique_ptr<host::Host> theHost;
    host::HeadlessHost* headlessHost = nullptr;
    if (line.headless) {
        host::HeadlessOptions options;
        options.clockStartSeconds = line.clockSeconds;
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
            auto script = host::parseScript(*text, scriptError);
            if (!script) {
                std::cerr << "tessarin: " << scriptError << "\n";
                return 2;
            }
            options.script = std::move(*script);
        }
        auto headless = std::make_unique<host::HeadlessHost>(std::move(options));
        headlessHost = headless.get();
        theHost = std::move(headless);
    } else {
        host::SdlHostOptions options;
        options.fullscreen = line.fullscreen;
        if (!line.audioOut.empty() || !line.finalScreenshot.empty())
            std::cerr << "tessarin: --audio-out and --final-screenshot are kept only with --headless\n";
        theHost = std::make_unique<host::SdlHost>(options);
    }

    machine::Machine machine(line.soundBlaster);
    try {
        theHost->attach(machine);
    } catch (const std::exception& failure) {
        std::cerr << "tessarin: " << failure.what() << "\n";
        if (!line.headless) std::cerr << "(--headless runs without a window)\n";
        return 2;
    }

    platform::RuntimeOptions options;
    options.bundledInterpreter = here / "tools" / "command_interpreter" / "tessarin-command";
    options.environmentDefaults = {{"COMSPEC", "C:\\COMMAND.COM"}};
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
    runtime.files->closeAll();
    theHost->programEnding(status);
    // Each output that could not be written was reported as it failed; the
    // run as a whole failed then.
    bool outputsWritten = !headlessHost || !headlessHost->outputFailed();
    if (portLog) outputsWritten = portLog->close() && outputsWritten;
    if (textOut) outputsWritten = textOut->close() && outputsWritten;
    if (!outputsWritten) status = 2;
    // Ended by a signal as by a closed window: the signal's own status.
    if (const int signal = host::endSignal(); signal != 0) status = 128 + signal;
    return status;
}
