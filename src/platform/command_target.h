#pragma once
// What a command's first word would run, decided one way for the command
// interpreter, which runs it, and for the shell, which asks the user before
// a host program starts from a drive that is not their own.
//
// On a foreign drive (neither made by the shell nor trusted by the user)
// nothing of the drive chooses a host program: a helper's name runs the
// installed helper whatever file of the drive bears it, a DOS program runs
// in the emulator, and any other program (a host executable of the drive or
// on PATH) runs only for the one command the user let run.
#include <filesystem>
#include <string>

namespace platform {

class DosDrives;

enum class DriveTrust { Own, Foreign };

enum class TargetKind {
    NotFound,     // "Bad command or file name"
    Batch,        // a .BAT file: its lines are commands of their own
    Helper,       // an installed helper (program empty when it is not installed)
    MisplacedMarker,  // a helper's marker under another name: nothing runs
    DosProgram,   // a DOS program image, for the emulator
    HostProgram,  // a host executable (or a file the host is left to run)
};

struct CommandTarget {
    TargetKind kind = TargetKind::NotFound;
    std::filesystem::path file;     // the file found, where one is
    std::filesystem::path program;  // what is started: the helper, or the file
    std::string helper;             // the helper's name (Helper)
};

// `word` is the command's first word, `pathValue` the PATH the interpreter
// looks on, `helperFolder` where the helpers are installed.
CommandTarget findCommandTarget(const DosDrives& drives, const std::string& word, const std::string& pathValue,
                                const std::filesystem::path& helperFolder, DriveTrust trust);

// The interpreter's built-in commands (copy, echo, type, cd, ver, a drive
// change), which start no program.
bool isBuiltinCommand(const std::string& word);

// What the shell tells the programs it runs: set (to "1") on a foreign
// drive; the command line the user let start a host program; and the
// power.ini that pc1 and pc2 read in place of the drive's.
inline constexpr const char* kForeignDriveVariable = "TESSARIN_FOREIGN_DRIVE";
inline constexpr const char* kGrantedCommandVariable = "TESSARIN_GRANTED_COMMAND";
inline constexpr const char* kPowerSettingsVariable = "TESSARIN_POWER_INI";

}  // namespace platform
