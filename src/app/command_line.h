#pragma once
// The program's command line, read with getopt_long: long options take
// their value as "--opt=value" or "--opt value"; -h and -V are --help and
// --version.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "machine/machine_time.h"
#include "machine/sound_blaster.h"

namespace app {

// What the program is asked to do.
enum class Task {
    Run,         // the shell
    Help,        // the usage text on standard output
    Version,     // the version on standard output
    CheckDrive,  // list the problems of a drive and end
    InitDrive,   // make a fresh drive in a folder and end
    TrustDrive,  // record a drive folder as the user's own and end
};

struct CommandLine {
    Task task = Task::Run;
    // --check-drive DIR (empty: the drive the shell would run on),
    // --init-drive DIR and --trust-drive DIR.
    std::filesystem::path taskFolder;
    bool fixLineEnds = false;  // --fix, with --check-drive

    std::vector<std::pair<char, std::filesystem::path>> drives;  // absolute folders
    std::string cwd = "C:\\";
    bool headless = false;
    std::optional<bool> fullscreen;  // unset: as the window was left
    int scale = 0;  // the window's size in multiples of 640 x 480; 0: the largest that fits
    bool quiet = false;
    bool verbose = false;  // say how the picture reaches the window
    std::string script;
    // Time of day the clock starts at; without it a headless run starts at
    // its script's clock line or 12:00:00, a window at the time of day.
    std::optional<double> clockSeconds;
    std::string audioOut, textOut, finalScreenshot, portLog;
    std::string record;  // --record: the window's input as a script
    machine::SoundBlasterSettings soundBlaster;
    int volume = 100;  // percent
    bool mute = false;
    bool quickStart = false;  // the start-up's waits pass at once
    // --config FILE (empty: the user's own) and --no-config.
    std::filesystem::path configFile;
    bool noConfig = false;
    bool linkEditor = true;  // --no-link-editor: the right button edits no links
    // --dos-programs=dosbox: DOS programs and the stored game go to DOSBox
    // rather than run on the shell's own PC.
    bool dosProgramsInDosBox = false;
    std::uint64_t cpuRate = machine::kPeriodInstructionsPerSecond;  // --cpu-rate: the PC's instructions a second
};

struct ParsedCommandLine {
    CommandLine line;
    std::string error;  // empty when the line was good
};

ParsedCommandLine parseCommandLine(int argc, char** argv);
// The same over `defaults` (the config file's): what the command line gives
// wins, and a --drive there replaces the defaults' drives.
ParsedCommandLine parseCommandLine(int argc, char** argv, const CommandLine& defaults);

// A line "name = value" of the config file, taken as the long option
// --name: an option without a value takes yes or no ("fullscreen = yes";
// "link-editor = no" is --no-link-editor), any other its value as on the
// command line. Returns an error message, empty when it was good.
std::string applyConfigSetting(const std::string& name, const std::string& value, CommandLine& line);

// The --help text.
std::string usageText();

}  // namespace app
