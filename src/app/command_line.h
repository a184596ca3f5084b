#pragma once
// The program's command line, read with getopt_long: long options take
// their value as "--opt=value" or "--opt value"; -h and -V are --help and
// --version.
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "machine/sound_blaster.h"

namespace app {

// What the program is asked to do.
enum class Task {
    Run,         // the shell
    Help,        // the usage text on standard output
    Version,     // the version on standard output
    CheckDrive,  // list the problems of a drive and end
    InitDrive,   // make a fresh drive in a folder and end
};

struct CommandLine {
    Task task = Task::Run;
    // --check-drive DIR (empty: the drive the shell would run on) and
    // --init-drive DIR.
    std::filesystem::path taskFolder;
    bool fixLineEnds = false;  // --fix, with --check-drive

    std::vector<std::pair<char, std::filesystem::path>> drives;  // absolute folders
    std::string cwd = "C:\\";
    bool headless = false;
    bool fullscreen = false;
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
};

struct ParsedCommandLine {
    CommandLine line;
    std::string error;  // empty when the line was good
};

ParsedCommandLine parseCommandLine(int argc, char** argv);

// The --help text.
extern const char* const kUsage;

}  // namespace app
