#include "app/command_line.h"

#include <getopt.h>

#include <cctype>
#include <charconv>
#include <cstdlib>
#include <system_error>

#include "host/common/script_words.h"

namespace app {

namespace fs = std::filesystem;

const char* const kUsage =
    "Usage: tessarin [options]\n"
    "       tessarin --check-drive [--fix] [DIR]\n"
    "       tessarin --init-drive DIR\n"
    "Tessarin 2000: a desktop shell on an emulated DOS PC.\n"
    "\n"
    "  --drive C=DIR           map DOS drive C: to the folder DIR (repeatable; default:\n"
    "                          your own drive in ~/.local/share/tessarin/drive-c,\n"
    "                          made from the demo drive the first time)\n"
    "  --cwd DOSPATH           DOS current directory at start (default C:\\)\n"
    "  --check-drive [DIR]     list every problem the shell would meet on the drive in\n"
    "                          DIR (default: the drive it would run on) and end\n"
    "  --fix                   with --check-drive: rewrite the files whose lines end in\n"
    "                          LF alone with CR LF (nothing else changes), then check again\n"
    "  --init-drive DIR        make a fresh drive from the demo drive in DIR (a new or\n"
    "                          empty folder) and end\n"
    "  --fullscreen            start in fullscreen (Alt+Enter toggles)\n"
    "  --scale N               a window of N times 640 x 480 (default: the largest that fits)\n"
    "  --quiet                 no notices on standard error, and no warnings of the\n"
    "                          audio libraries; failures are still reported\n"
    "  --verbose               say how the picture reaches the window\n"
    "  --record FILE           write the window's input to FILE as a script that\n"
    "                          --script replays\n"
    "  --headless              run without a window, on a virtual clock\n"
    "  --script FILE           headless input script: a file, a pipe, '<(...)', or '-'\n"
    "                          for standard input; at most 8 MiB; implies --headless\n"
    "  --clock HH:MM:SS        time of day the clock starts at (headless default 12:00:00,\n"
    "                          or the script's clock line; a window starts at the time of day)\n"
    "  --audio-out FILE.wav    everything the shell plays, in machine time\n"
    "  --text-out FILE         everything written at the text cursor, as lines\n"
    "  --final-screenshot FILE.png  the screen as it was when the program ended\n"
    "  --port-log FILE         one line per I/O port access\n"
    "  --blaster-port HEX      the sound card's base port: 210, 220 (default), 230,\n"
    "                          240, 250, 260 or 280\n"
    "  --blaster-dma N         the sound card's DMA channel: 0, 1 (default) or 3\n"
    "  --no-soundcard          a PC without a sound card (and without BLASTER)\n"
    "  -h, --help              this text\n"
    "  -V, --version           the version\n"
    "\n"
    "Script commands, one a line ('#' starts a comment):\n"
    "  clock HH:MM:SS (first) | wait SECONDS | move X Y | down | up | right-down |\n"
    "  right-up | click X Y | key NAME | type TEXT | screenshot FILE.png [--pointer] | quit\n"
    "  key names: one character, esc, enter, backspace, tab, space, f1-f12, up, down,\n"
    "  left, right, home, end, pgup, pgdn, insert, delete, ctrl-break, char-HH, scan-HH\n"
    "\n"
    "Keys: in the window Alt+Enter fullscreen, Ctrl+F5 screenshot (PNG in ~/Pictures),\n"
    "  Ctrl+Pause or Ctrl+ScrollLock Ctrl+Break; on the desktop Esc shutdown dialog,\n"
    "  g sound settings, o the stored game; in the shutdown dialog 1-4 choose, Esc\n"
    "  carry out; in the sound settings Esc back; in the sound device dialog Esc\n"
    "  cancel; the sound name prompt takes a name, Enter, then y, n or c and Enter.\n"
    "\n"
    "The drive: C:\\DONT-DEL.ETE names the installation folder (C:\\TESSARIN\\); in it\n"
    "  desktop\\1.lnk to 40.lnk, four columns of ten slots: a shown link is four\n"
    "  lines, y / caption (at most 126 pixels, about 19 characters) / directory /\n"
    "  command, e.g. y / Web browser / C:\\TESSARIN / x-www-browser (the command at\n"
    "  most 124 characters: a built-in, a DOS path, or a name found in\n"
    "  the directory, also with .COM .EXE .BAT, then on PATH; DOS-path arguments\n"
    "  reach host programs as host paths); n for a free slot. tessarin.ini:\n"
    "  [colours] twelve numbers 0-15 [end colours], [sound] 1 speaker, 2 card, 0 none\n"
    "  [end sound]; tsx.ini: 1-4. Every line ends in CR LF (--check-drive --fix).\n"
    "\n"
    "Exit status: 0 normal end (or no problems found by --check-drive), 1 after a\n"
    "fatal failure (or problems found), 2 bad command line or script, no display,\n"
    "a drive another run holds, or an output file that could not be written,\n"
    "128 + N after signal N (SIGINT, SIGTERM, SIGHUP); the stored game's (or\n"
    "DOSBox's) once it took the shell's place. See tessarin(1).\n";

namespace {

// Options without a short form have codes above the characters.
enum OptionCode : int {
    kHelp = 'h',
    kVersion = 'V',
    kDrive = 256,
    kCwd,
    kCheckDrive,
    kInitDrive,
    kFullscreen,
    kScale,
    kQuiet,
    kRecord,
    kHeadless,
    kScript,
    kClock,
    kAudioOut,
    kTextOut,
    kFinalScreenshot,
    kPortLog,
    kBlasterPort,
    kBlasterDma,
    kNoSoundcard,
    kVerbose,
    kFix,
};

const option kOptions[] = {
    {"help", no_argument, nullptr, kHelp},
    {"version", no_argument, nullptr, kVersion},
    {"drive", required_argument, nullptr, kDrive},
    {"cwd", required_argument, nullptr, kCwd},
    {"check-drive", optional_argument, nullptr, kCheckDrive},
    {"fix", no_argument, nullptr, kFix},
    {"init-drive", required_argument, nullptr, kInitDrive},
    {"fullscreen", no_argument, nullptr, kFullscreen},
    {"scale", required_argument, nullptr, kScale},
    {"quiet", no_argument, nullptr, kQuiet},
    {"verbose", no_argument, nullptr, kVerbose},
    {"record", required_argument, nullptr, kRecord},
    {"headless", no_argument, nullptr, kHeadless},
    {"script", required_argument, nullptr, kScript},
    {"clock", required_argument, nullptr, kClock},
    {"audio-out", required_argument, nullptr, kAudioOut},
    {"text-out", required_argument, nullptr, kTextOut},
    {"final-screenshot", required_argument, nullptr, kFinalScreenshot},
    {"port-log", required_argument, nullptr, kPortLog},
    {"blaster-port", required_argument, nullptr, kBlasterPort},
    {"blaster-dma", required_argument, nullptr, kBlasterDma},
    {"no-soundcard", no_argument, nullptr, kNoSoundcard},
    {nullptr, 0, nullptr, 0},
};

std::optional<long> wholeNumber(const char* text, int base) {
    long value = 0;
    const char* end = text + std::char_traits<char>::length(text);
    auto [stop, status] = std::from_chars(text, end, value, base);
    if (status != std::errc{} || stop != end || stop == text) return std::nullopt;
    return value;
}

std::string nameOf(int code) {
    for (const option& o : kOptions)
        if (o.name && o.val == code) return std::string("--") + o.name;
    return "?";
}

// Returns an error message, empty when the option was good.
std::string takeOption(int code, const char* value, CommandLine& line) {
    switch (code) {
        case kHelp: line.task = Task::Help; break;
        case kVersion: line.task = Task::Version; break;
        case kDrive: {
            const std::string text = value;
            if (text.size() < 3 || text[1] != '=' || !std::isalpha(static_cast<unsigned char>(text[0])))
                return "--drive takes LETTER=FOLDER, e.g. C=demo";
            const fs::path folder = text.substr(2);
            std::error_code error;
            if (!fs::is_directory(folder, error)) return "--drive " + text + ": no such folder";
            line.drives.emplace_back(static_cast<char>(std::toupper(static_cast<unsigned char>(text[0]))),
                                     fs::absolute(folder));
            break;
        }
        case kCwd: line.cwd = value; break;
        case kCheckDrive:
            line.task = Task::CheckDrive;
            if (value) line.taskFolder = value;
            break;
        case kFix: line.fixLineEnds = true; break;
        case kInitDrive:
            line.task = Task::InitDrive;
            line.taskFolder = value;
            if (line.taskFolder.empty()) return "--init-drive takes a folder";
            break;
        case kFullscreen: line.fullscreen = true; break;
        case kScale: {
            std::optional<long> scale = wholeNumber(value, 10);
            if (!scale || *scale < 1 || *scale > 16) return "--scale takes a whole number from 1 to 16";
            line.scale = static_cast<int>(*scale);
            break;
        }
        case kQuiet: line.quiet = true; break;
        case kVerbose: line.verbose = true; break;
        case kRecord: line.record = value; break;
        case kHeadless: line.headless = true; break;
        case kScript:
            line.script = value;
            line.headless = true;
            break;
        case kClock:
            line.clockSeconds = host::parseTimeOfDay(value);
            if (!line.clockSeconds) return "--clock takes HH:MM:SS";
            break;
        case kAudioOut: line.audioOut = value; break;
        case kTextOut: line.textOut = value; break;
        case kFinalScreenshot: line.finalScreenshot = value; break;
        case kPortLog: line.portLog = value; break;
        case kBlasterPort: {
            std::optional<long> port = wholeNumber(value, 16);
            if (!port || !machine::SoundBlasterSettings::isBasePort(static_cast<unsigned>(*port)))
                return "--blaster-port takes 210, 220, 230, 240, 250, 260 or 280";
            line.soundBlaster.basePort = static_cast<std::uint16_t>(*port);
            break;
        }
        case kBlasterDma: {
            std::optional<long> channel = wholeNumber(value, 10);
            if (!channel || !machine::SoundBlasterSettings::isDmaChannel(static_cast<int>(*channel)))
                return "--blaster-dma takes 0, 1 or 3";
            line.soundBlaster.dmaChannel = static_cast<int>(*channel);
            break;
        }
        case kNoSoundcard: line.soundBlaster.present = false; break;
        default: return "unknown option";
    }
    return {};
}

}  // namespace

ParsedCommandLine parseCommandLine(int argc, char** argv) {
    ParsedCommandLine parsed;
    CommandLine& line = parsed.line;
    // 0 starts getopt afresh (also for a second parse in one process); the
    // leading ':' reports a missing value as ':' and keeps getopt quiet.
    optind = 0;
    opterr = 0;
    for (;;) {
        int index = -1;
        const int code = getopt_long(argc, argv, ":hV", kOptions, &index);
        if (code == -1) break;
        if (code == '?') {
            const std::string word = argv[optind - 1];
            const std::string given = word.starts_with("--") ? word : std::string("-") + static_cast<char>(optopt);
            parsed.error = "unknown option '" + given + "'";
            return parsed;
        }
        if (code == ':') {
            parsed.error = nameOf(optopt) + " needs a value";
            return parsed;
        }
        parsed.error = takeOption(code, optarg, line);
        if (!parsed.error.empty()) return parsed;
    }
    // The one word that is not an option: the folder of --check-drive.
    std::vector<std::string> words(argv + optind, argv + argc);
    if (line.task == Task::CheckDrive && line.taskFolder.empty() && words.size() == 1) {
        line.taskFolder = words[0];
        words.clear();
    }
    if (!words.empty()) parsed.error = "unexpected argument '" + words[0] + "'";
    else if (line.fixLineEnds && line.task != Task::CheckDrive) parsed.error = "--fix goes with --check-drive";
    return parsed;
}

}  // namespace app
