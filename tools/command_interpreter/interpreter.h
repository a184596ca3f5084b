#pragma once
// The command interpreter: built-ins, programs found through the DOS drives
// or the host PATH, and batch files. No host shell is ever involved, so a
// line runs exactly one command.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "command_line.h"
#include "dos/split_words.h"
#include "platform/command_target.h"
#include "platform/dos_paths.h"
#include "platform/dos_runner.h"

namespace command {

using dos::Word;

// What the shell lets this run start: on a foreign drive helpers by name
// and host programs only when the user let this one command run them.
struct RunRules {
    platform::DriveTrust trust = platform::DriveTrust::Own;
    bool hostProgramsGranted = true;
};

// The rules the shell gave for the command line `line` through the
// environment; a run the shell did not start keeps the defaults.
RunRules runRulesFromEnvironment(const std::string& line);

class Interpreter {
public:
    // DOS programs go to `dos`.
    Interpreter(platform::DosDrives drives, platform::DosRunner& dos, RunRules rules = {})
        : drives_(std::move(drives)), dos_(dos), rules_(rules) {}

    // Runs one command line and returns its exit status.
    int run(const std::string& line);
    int run(const Command& command);

    // Commands one interpreter carries out at most, batch lines included:
    // batch files that start each other many times over end after this
    // much work, however they nest.
    static constexpr long kMostCommands = 5000;
    // A program that is not found, and one that cannot be started: the
    // statuses POSIX shells give them, so that the shell can tell them from
    // a program's own failure.
    static constexpr int kNotFoundStatus = 127;
    static constexpr int kNotExecutableStatus = 126;

private:
    // Ends the run with one line: every command after it is refused.
    int stop(const char* reason);
    int copy(const std::vector<Word>& words);
    int echo(const std::string& line, const std::vector<Word>& words);
    int type(const std::vector<Word>& words);
    int changeDirectory(const std::vector<Word>& words);
    int changeDrive(char drive);
    int runProgram(const std::vector<Word>& words);
    int runDosProgram(const std::filesystem::path& hostPath, const std::vector<Word>& words);
    int runBatch(const std::filesystem::path& hostPath, const std::vector<Word>& words);

    std::string hostArgument(const std::string& word) const;
    std::map<std::string, std::string> childEnvironment() const;
    std::filesystem::path helperFolder() const;

    platform::DosDrives drives_;
    platform::DosRunner& dos_;
    RunRules rules_;
    int batchDepth_ = 0;
    long commandsRun_ = 0;
    bool stopped_ = false;
};

}  // namespace command
