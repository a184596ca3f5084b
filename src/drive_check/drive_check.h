#pragma once
// The drive check: reads a drive C: as the shell will and lists every
// problem the shell would meet on it, where the shell itself stops at the
// first one. It reads only, and never changes the drive.
//
// What it looks at: the pointer file and its installation folder, the two
// fonts, the 40 link files (their first line, the directory and the program
// of every shown link), the settings (sections, colours, the sound device),
// the shutdown choice, the start and quit sounds for the chosen device, the
// BLASTER value the sound card's check would read, the command
// interpreter, and the helper programs the drive's markers stand for.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "machine/sound_blaster.h"

namespace drive_check {

struct Setup {
    std::filesystem::path driveC;  // the host folder of drive C:
    std::string startDirectory = "C:\\";
    machine::SoundBlasterSettings card;  // the card the emulated PC has
    // The DOS environment the shell and its programs would see (BLASTER,
    // COMSPEC, PATH with drive C:'s folder at its end). An absent BLASTER
    // means the variable is not set.
    std::map<std::string, std::string> environment;
    // The interpreter the shell runs for a COMMAND.COM that is not a host program.
    std::filesystem::path bundledInterpreter;
    // The installed helper programs a drive's marker files stand for.
    std::filesystem::path helperFolder;
    // Only the text files' line ends are looked at (the notice at start).
    bool lineEndsOnly = false;
};

enum class ProblemKind {
    Other,
    LoneLf,  // a text file whose lines end in LF alone: --fix mends it
};

struct Problem {
    std::string dosPath;             // the file or folder, as the shell names it
    std::filesystem::path hostPath;  // where that is on the host; empty off the drives
    int line = 0;                    // 1-based; 0 when no line is to blame
    std::string what;                // what is wrong and what the shell does about it
    std::string fix;                 // what to do
    ProblemKind kind = ProblemKind::Other;
};

std::vector<Problem> checkDrive(const Setup& setup);

// The files of the LoneLf problems on the drive in `driveC`, each rewritten
// with CR LF where a line ended in LF alone, by atomic replacement; every
// other byte stays. A file that a link puts off the drive is not touched.
struct FixedFile {
    std::string dosPath;
    std::filesystem::path hostPath;
    std::string error;  // empty when the file was rewritten
};
std::vector<FixedFile> fixLineEnds(const std::filesystem::path& driveC, const std::vector<Problem>& problems);

// One line: "C:\TESSARIN\tsx.ini (/home/a/drive-c/TESSARIN/tsx.ini) line 1:
// ... Fix: ...", without a line end.
std::string describeProblem(const Problem& problem);

}  // namespace drive_check
