#pragma once
// The program's work with drives: opening the user's own drive (made from
// the demo drive the first time), --init-drive, --trust-drive and
// --check-drive, and which drives are the user's own. Each says
// what it did or what went wrong on standard error (the check's list goes to
// standard output).
#include <filesystem>
#include <optional>

#include "app/command_line.h"
#include "app/program_files.h"

namespace app {

// The folder of the user's drive C:, made first when it is not there yet
// (one line on standard error says so, unless `quiet`); nothing when it
// can be neither found nor made.
std::optional<std::filesystem::path> OpenOwnDrive(const ProgramFiles& files, bool quiet);

// --init-drive DIR. Exit status: 0 made, 1 failed, 2 the folder is not empty.
// A drive made here, and the user's drive made at the first start, are
// recorded as the user's own.
int RunInitDrive(const CommandLine& line, const ProgramFiles& files);

// --trust-drive DIR: records the drive as the user's own. Exit status: 0
// recorded, 1 it could not be, 2 no such folder.
int RunTrustDrive(const CommandLine& line);

// Whether the drive in `driveC` is the user's own: their default drive, or
// one recorded (made by the shell, --trust-drive, "Always").
bool IsOwnDrive(const std::filesystem::path& driveC);
// Records the drive as the user's own; an error message, empty when done.
std::string TrustDriveAlways(const std::filesystem::path& driveC);

// --check-drive [DIR], and with --fix the files whose lines end in LF
// alone rewritten with CR LF. Exit status: 0 nothing (left) to report, 1
// problems listed, 2 no drive to check, or it is in use (--fix).
int RunCheckDrive(const CommandLine& line, const ProgramFiles& files);

// At start: one notice on standard error naming the drive's files whose
// lines end in LF alone, and the command that mends them.
void NoteLoneLfFiles(const CommandLine& line, const ProgramFiles& files, const std::filesystem::path& driveC);

}  // namespace app
