/*
 * Turns argv and the settings of a config file into a CommandLine, and puts the help text
 * together. parseCommandLine and applyConfigSetting both work from one option table and pass an
 * option's code and value to takeOption, which asks takeSoundOption first and then sets the field
 * itself. A new option therefore needs a code, a table row and a case in one of the two switches.
 * Errors travel back as text, and an empty string means success. Settings can be applied to a
 * CommandLine that then serves as the defaults of the parse, where argv overwrites them.
 */
#include "app/command_line.h"

#include <getopt.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <system_error>

#include "host/common/script_words.h"
#include "host/sdl/window_keys.h"

namespace app {

namespace fs = std::filesystem;

namespace {

// The help text comes in two halves because usageText puts the list of window keys between them.
// The ranges and defaults named here are plain text, so they have to be changed by hand along with
// the checks below.
const char* const kUsageOptions =
    "Usage: tessarin [options]\n"
    "       tessarin --check-drive [--fix] [DIR]\n"
    "       tessarin --init-drive DIR\n"
    "       tessarin --trust-drive DIR\n"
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
    "  --trust-drive DIR       take the drive in DIR as your own (its links run host\n"
    "                          programs without asking, its pc1, pc2 and power.ini\n"
    "                          count) and end; drives the shell made are your own\n"
    "  --fullscreen            start in fullscreen (default: as the window was left)\n"
    "  --scale N               a window of N times 640 x 480, at most the largest that\n"
    "                          fits the display (default: as the window was left, else\n"
    "                          the largest that fits)\n"
    "  --volume N              the loudness of all sound, 0 to 100 (default 100)\n"
    "  --mute                  start with the sound off\n"
    "  --quick-start           the loading screen's waits pass at once\n"
    "  --config FILE           read the defaults from FILE (default:\n"
    "                          ~/.config/tessarin/tessarin.conf, if it is there)\n"
    "  --no-config             read no config file\n"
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
    "  --no-link-editor        no editing of links with the right mouse button (a kiosk)\n"
    "  --dos-programs=WHERE    where DOS programs and the stored game run: pc, the\n"
    "                          shell's own PC (default), or dosbox, handed to DOSBox\n"
    "  --cpu-rate N            the shell's PC runs N instructions a second (default\n"
    "                          3000000, a period 286; 100000 to 1000000000)\n"
    "  -h, --help              this text\n"
    "  -V, --version           the version\n"
    "\n"
    "Script commands, one a line ('#' starts a comment):\n"
    "  clock HH:MM:SS (first) | wait SECONDS | move X Y | down | up | right-down |\n"
    "  right-up | click X Y | key NAME | type TEXT | screenshot FILE.png [--pointer] | quit\n"
    "  key names: one character, esc, enter, backspace, tab, space, f1-f12, up, down,\n"
    "  left, right, home, end, pgup, pgdn, insert, delete, ctrl-break, char-HH, scan-HH\n"
    "\n"
    "The config file holds one long option a line, as name = value (yes or no for\n"
    "an option without a value), '#' for comments; the command line wins over it.\n"
    "\n";

const char* const kUsageEnd =
    "The window keeps its scale, place and fullscreen state for the next start in\n"
    "  ~/.local/state/tessarin/window.ini.\n"
    "Keys of the PC: Ctrl+Pause or Ctrl+ScrollLock Ctrl+Break; on the desktop Esc\n"
    "  shutdown dialog, g sound settings, o the stored game; in the shutdown dialog\n"
    "  1-4 choose, Esc carry out; in the sound settings Esc back; in the sound device\n"
    "  dialog Esc cancel; the sound name prompt takes a name, Enter, then y, n or c\n"
    "  and Enter.\n"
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

// Options without a short form have codes above the characters.
enum OptionCode : int {
    // These two equal their short letters, so -h and --help arrive as the same code; the letters
    // must also stand in the short option string given to getopt_long.
    kHelp = 'h',
    kVersion = 'V',
    // 256 lies above every unsigned char value, so the codes counted up from here cannot collide
    // with a short letter or with the '?' and ':' that getopt_long returns.
    kDrive = 256,
    kCwd,
    kCheckDrive,
    kInitDrive,
    kTrustDrive,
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
    kVolume,
    kMute,
    kQuickStart,
    kConfig,
    kNoConfig,
    kFix,
    kNoLinkEditor,
    kDosPrograms,
    kCpuRate,
};

// The null third column makes getopt_long return the code in the fourth. The all-zero row ends the
// table for getopt_long, and the loops over it here skip that row by its null name.
const option kOptions[] = {
    {"help", no_argument, nullptr, kHelp},
    {"version", no_argument, nullptr, kVersion},
    {"drive", required_argument, nullptr, kDrive},
    {"cwd", required_argument, nullptr, kCwd},
    {"check-drive", optional_argument, nullptr, kCheckDrive},
    {"fix", no_argument, nullptr, kFix},
    {"init-drive", required_argument, nullptr, kInitDrive},
    {"trust-drive", required_argument, nullptr, kTrustDrive},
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
    {"volume", required_argument, nullptr, kVolume},
    {"mute", no_argument, nullptr, kMute},
    {"quick-start", no_argument, nullptr, kQuickStart},
    {"config", required_argument, nullptr, kConfig},
    {"no-config", no_argument, nullptr, kNoConfig},
    {"no-link-editor", no_argument, nullptr, kNoLinkEditor},
    {"dos-programs", required_argument, nullptr, kDosPrograms},
    {"cpu-rate", required_argument, nullptr, kCpuRate},
    {nullptr, 0, nullptr, 0},
};

// Accepts the text only if all of it is one number in the given base. Empty text, a leading space
// or plus sign, trailing characters ("12x") and a value too large for long all give nullopt. A
// minus sign is accepted, so callers check the lower bound themselves.
std::optional<long> wholeNumber(const char* text, int base) {
    long value = 0;
    const char* end = text + std::char_traits<char>::length(text);
    auto [stop, status] = std::from_chars(text, end, value, base);
    // from_chars succeeds on a good beginning and leaves stop behind it, so "12x" is caught by
    // stop != end. In base 16 a "0x220" stops at the x and is refused too.
    if (status != std::errc{} || stop != end || stop == text) return std::nullopt;
    return value;
}

// Finds an option's long name from its code, for messages where getopt reports just the code. A
// short -h or -V would also be named by its long form.
std::string nameOf(int code) {
    for (const option& o : kOptions)
        if (o.name && o.val == code) return std::string("--") + o.name;
    return "?";
}

// Returns an error message, empty when the option was good.
// --drive LETTER=FOLDER: the folder must be there.
std::string takeDrive(const std::string& text, CommandLine& line) {
    // The size is tested first, so reading text[1] stays in bounds; three characters also rule out
    // an empty folder, as in "C=". The cast matters because isalpha is undefined for negative char
    // values.
    if (text.size() < 3 || text[1] != '=' || !std::isalpha(static_cast<unsigned char>(text[0])))
        return "--drive takes LETTER=FOLDER, e.g. C=demo";
    const fs::path folder = text.substr(2);
    std::error_code error;
    // With the error_code form a folder that cannot be examined gives false instead of an
    // exception, and gets the same message as a missing one.
    if (!fs::is_directory(folder, error)) return "--drive " + text + ": no such folder";
    // The letter is stored in upper case, so c=demo and C=demo mean the same drive. The folder is
    // made absolute, so a later change of the process's working directory does not move it.
    // Entries are appended, and a repeated letter is not merged here.
    line.drives.emplace_back(static_cast<char>(std::toupper(static_cast<unsigned char>(text[0]))), fs::absolute(folder));
    return {};
}

// --dos-programs=pc|dosbox and --cpu-rate N.
std::string takeDosPrograms(const std::string& value, CommandLine& line) {
    if (value != "pc" && value != "dosbox") return "--dos-programs takes pc or dosbox";
    // Assigned both ways, so pc on the command line undoes a dosbox that came from the defaults.
    line.dosProgramsInDosBox = value == "dosbox";
    return {};
}

std::string takeCpuRate(const char* value, CommandLine& line) {
    constexpr long kSlowest = 100'000, kFastest = 1'000'000'000;
    std::optional<long> rate = wholeNumber(value, 10);
    // The range test comes before the cast to unsigned below, where a negative number would turn
    // into a huge rate.
    if (!rate || *rate < kSlowest || *rate > kFastest) return "--cpu-rate takes a whole number from 100000 to 1000000000";
    line.cpuRate = static_cast<std::uint64_t>(*rate);
    return {};
}

// The sound card's and the volume's options: what is wrong with the value
// (empty when nothing is), or nothing for any other option.
std::optional<std::string> takeSoundOption(int code, const char* value, CommandLine& line) {
    switch (code) {
        case kBlasterPort: {
            // Ports are read as hexadecimal without a prefix: "220" becomes 0x220, which is 544.
            std::optional<long> port = wholeNumber(value, 16);
            if (!port || !machine::SoundBlasterSettings::isBasePort(static_cast<unsigned>(*port)))
                return "--blaster-port takes 210, 220, 230, 240, 250, 260 or 280";
            line.soundBlaster.basePort = static_cast<std::uint16_t>(*port);
            // An empty string inside the optional says the option was handled and is good.
            // Returning nullopt instead would send the code on to takeOption's own switch, which
            // has no case for it and would answer "unknown option".
            return std::string();
        }
        case kBlasterDma: {
            std::optional<long> channel = wholeNumber(value, 10);
            if (!channel || !machine::SoundBlasterSettings::isDmaChannel(static_cast<int>(*channel)))
                return "--blaster-dma takes 0, 1 or 3";
            line.soundBlaster.dmaChannel = static_cast<int>(*channel);
            return std::string();
        }
        case kNoSoundcard: line.soundBlaster.present = false; return std::string();
        case kVolume: {
            std::optional<long> volume = wholeNumber(value, 10);
            if (!volume || *volume < 0 || *volume > 100) return "--volume takes a whole number from 0 to 100";
            line.volume = static_cast<int>(*volume);
            return std::string();
        }
        // Muting leaves the volume field alone, so both settings can be given together in either
        // order.
        case kMute: line.mute = true; return std::string();
        case kCpuRate: return takeCpuRate(value, line);
    }
    return std::nullopt;
}

// Applies one option to the line and returns the error text, empty when it was good. The value may
// be null for options that take none, so a case that reads it needs a required argument in the
// table or a null test of its own.
std::string takeOption(int code, const char* value, CommandLine& line) {
    if (std::optional<std::string> taken = takeSoundOption(code, value, line)) return *taken;
    switch (code) {
        // Each task option overwrites the task, so the last one given wins: --help --version ends
        // as Version.
        case kHelp: line.task = Task::Help; break;
        case kVersion: line.task = Task::Version; break;
        case kDrive: return takeDrive(value, line);
        case kCwd: line.cwd = value; break;
        case kCheckDrive:
            line.task = Task::CheckDrive;
            // The value is null when --check-drive stands without "=DIR"; parseCommandLine may
            // then still find the folder among the remaining words.
            if (value) line.taskFolder = value;
            break;
        case kFix: line.fixLineEnds = true; break;
        case kInitDrive:
            line.task = Task::InitDrive;
            line.taskFolder = value;
            // A required argument can still be empty, as in "--init-drive=", and getopt accepts
            // that; the test here turns it into an error.
            if (line.taskFolder.empty()) return "--init-drive takes a folder";
            break;
        case kTrustDrive:
            line.task = Task::TrustDrive;
            line.taskFolder = value;
            if (line.taskFolder.empty()) return "--trust-drive takes a folder";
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
            // A script implies a headless run whatever the order of the options, since no case
            // here sets headless back to false.
            line.headless = true;
            break;
        case kClock:
            line.clockSeconds = host::parseTimeOfDay(value);
            // An unreadable time leaves clockSeconds empty, and the error makes parseCommandLine
            // stop there.
            if (!line.clockSeconds) return "--clock takes HH:MM:SS";
            break;
        case kAudioOut: line.audioOut = value; break;
        case kTextOut: line.textOut = value; break;
        case kFinalScreenshot: line.finalScreenshot = value; break;
        case kPortLog: line.portLog = value; break;
        case kQuickStart: line.quickStart = true; break;
        case kConfig:
            line.configFile = value;
            if (line.configFile.empty()) return "--config takes a file";
            break;
        case kNoConfig: line.noConfig = true; break;
        case kNoLinkEditor: line.linkEditor = false; break;
        case kDosPrograms: return takeDosPrograms(value, line);
        // Reached by a code that neither switch knows, for example a table row added without its
        // case.
        default: return "unknown option";
    }
    return {};
}

// Compares whole names, so a config file has to spell them out, while getopt_long also takes
// unambiguous abbreviations on the command line. The pointer leads into the static table and stays
// valid.
const option* findOption(const std::string& name) {
    for (const option& o : kOptions)
        if (o.name && name == o.name) return &o;
    return nullptr;
}

// What a config file cannot say: the tasks, and which config file to read.
bool isCommandLineOnly(int code) {
    return code == kHelp || code == kVersion || code == kCheckDrive || code == kFix || code == kInitDrive ||
           code == kTrustDrive ||
           code == kConfig || code == kNoConfig;
}

}  // namespace

// Joins the two halves of the help around the window keys. These come from host::windowKeys(), so
// a key added to that list shows up here without an edit.
std::string usageText() {
    std::string text = kUsageOptions;
    text += "In the window (keys the emulated PC does not see):\n";
    for (const host::WindowKey& key : host::windowKeys()) {
        std::string name = "  " + std::string(key.name);
        // Pads the name to 26 columns so the descriptions line up. A 5-character name gets 21
        // spaces, while one of 30 characters grows to 31 and so keeps one space before its
        // description.
        name.resize(std::max<std::size_t>(name.size() + 1, 26), ' ');
        text += name + key.what + "\n";
    }
    return text + kUsageEnd;
}

// Applies one name = value pair as if it were the matching long option, and returns the error text
// or an empty string. The name comes without its leading dashes.
std::string applyConfigSetting(const std::string& name, const std::string& value, CommandLine& line) {
    const option* found = findOption(name);
    // Tested before the value is looked at, so --check-drive, the one option with an optional
    // value, does not reach the branch below.
    if (found && isCommandLineOnly(found->val)) return "'" + name + "' belongs on the command line only";
    if (found && found->has_arg != no_argument) return takeOption(found->val, value.c_str(), line);
    // An option without a value: yes gives it; no gives its --no- form where
    // there is one ("link-editor = no"), else leaves it out.
    const option* negative = findOption("no-" + name);
    if (!found && !negative) return "unknown name '" + name + "'";
    bool yes = false;
    // The words are compared exactly, so "Yes" or "1" is refused with the message below.
    if (value == "yes" || value == "true" || value == "on") yes = true;
    else if (value != "no" && value != "false" && value != "off") return "'" + name + "' takes yes or no";
    // A null value is fine here: options that take a value have returned above, and the cases of
    // the others do not read it.
    if (found && yes) return takeOption(found->val, nullptr, line);
    // "link-editor = no" comes through here and acts like --no-link-editor.
    if (!found && !yes) return takeOption(negative->val, nullptr, line);
    // What is left asks for no change, such as "mute = no" or "link-editor = yes": the line keeps
    // what it had, so this does not undo an earlier setting.
    return {};
}

ParsedCommandLine parseCommandLine(int argc, char** argv) { return parseCommandLine(argc, argv, CommandLine{}); }

// Parses argv on top of a copy of the defaults and stops at the first error. When error is set,
// the line holds just the options taken up to then. getopt works on global variables, so two
// parses must not run at the same time.
ParsedCommandLine parseCommandLine(int argc, char** argv, const CommandLine& defaults) {
    ParsedCommandLine parsed;
    parsed.line = defaults;
    CommandLine& line = parsed.line;
    // Drives are a list, so plain appending would mix the defaults' drives with those of the
    // command line. The first --drive clears the defaults' list and later ones add to it: defaults
    // C=a with --drive D=b --drive E=c leave D and E.
    bool drivesFromDefaults = !line.drives.empty();
    // 0 starts getopt afresh (also for a second parse in one process); the
    // leading ':' reports a missing value as ':' and keeps getopt quiet.
    optind = 0;
    opterr = 0;
    for (;;) {
        int index = -1;
        const int code = getopt_long(argc, argv, ":hV", kOptions, &index);
        if (code == -1) break;
        // Besides unknown names, getopt_long reports '?' for an ambiguous abbreviation and for a
        // value given to an option that takes none, such as --mute=1.
        if (code == '?') {
            const std::string word = argv[optind - 1];
            // A long option is quoted as it was typed. For a short one the letter comes from
            // optopt, because several letters can share one word: in "-hx" the unknown one is x.
            const std::string given = word.starts_with("--") ? word : std::string("-") + static_cast<char>(optopt);
            parsed.error = "unknown option '" + given + "'";
            return parsed;
        }
        if (code == ':') {
            // For a missing value optopt holds the option's code, so a final --scale gives
            // "--scale needs a value".
            parsed.error = nameOf(optopt) + " needs a value";
            return parsed;
        }
        // Done before takeOption appends the new drive; clearing afterwards would lose that one as
        // well.
        if (code == kDrive && drivesFromDefaults) {
            line.drives.clear();
            drivesFromDefaults = false;
        }
        parsed.error = takeOption(code, optarg, line);
        if (!parsed.error.empty()) return parsed;
    }
    // The one word that is not an option: the folder of --check-drive.
    std::vector<std::string> words(argv + optind, argv + argc);
    // An optional value counts for getopt only when joined with "=", so "--check-drive demo"
    // leaves demo here. If the folder is already set, or there are two words, they stay and the
    // first is reported as unexpected.
    if (line.task == Task::CheckDrive && line.taskFolder.empty() && words.size() == 1) {
        line.taskFolder = words[0];
        words.clear();
    }
    // Both checks wait until the whole line has been read, so --fix may stand before or after
    // --check-drive. A stray word is reported first.
    if (!words.empty()) parsed.error = "unexpected argument '" + words[0] + "'";
    else if (line.fixLineEnds && line.task != Task::CheckDrive) parsed.error = "--fix goes with --check-drive";
    return parsed;
}

}  // namespace app
