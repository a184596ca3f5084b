/*
 * Carries out one command at a time: the first word picks a built-in or a drive change, and
 * anything else is searched for as a program and run as a batch file, a DOS program or a host
 * program. A batch file sends its lines back through the same run method, so nested files share
 * the current drive and folders, the command count and the stop flag with the command that started
 * them. Once the stop flag is set no further command runs, and the nested calls unwind with status
 * 1. Exit statuses travel back up as plain return values.
 */
#include "interpreter.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "command_output.h"
#include "copy_file.h"
#include "host_program.h"
#include "dos/program_folder.h"
#include "host/common/file_bytes.h"
#include "host/system/host_programs.h"
#include "platform/helper_markers.h"

// POSIX leaves this declaration to the program; childEnvironment walks the array to its closing
// null pointer.
extern char** environ;

namespace command {

namespace {

namespace fs = std::filesystem;

// A batch file that starts itself (or a ring of them) ends the whole run
// here instead of exhausting the stack.
constexpr int kDeepestBatchNesting = 16;

std::string lowerCase(std::string text) {
    // The cast matters for bytes above 127: where char is signed they would reach tolower as
    // negative values, which is undefined.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string upperCase(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// True for "c:" as well as "c:\games"; callers that want a bare drive also check for a length of
// two.
bool startsWithDrive(const std::string& text) {
    return text.size() >= 2 && std::isalpha(static_cast<unsigned char>(text[0])) && text[1] == ':';
}

std::string lastComponent(const std::string& dosPath) {
    // The colon counts as a separator, so "c:play" gives "play" just as "c:\games\play" does.
    std::size_t cut = dosPath.find_last_of("\\/:");
    return cut == std::string::npos ? dosPath : dosPath.substr(cut + 1);
}

std::string trimmed(const std::string& text) {
    // Only blanks and tabs are cut. A carriage return would stay, which is why runBatch removes it
    // first.
    std::size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string::npos) return {};
    std::size_t end = text.find_last_not_of(" \t");
    return text.substr(begin, end - begin + 1);
}

std::string quotedIfBlank(const std::string& word) {
    // The quotes let an argument with blanks stay one word when the substituted batch line is
    // split again.
    return word.find_first_of(" \t") == std::string::npos ? word : "\"" + word + "\"";
}

// One line of the interpreter's output.
void say(std::string_view line) {
    std::string text(line);
    text += '\n';
    writeOutput(text);
}

void reportCopied(int files) { say("        " + std::to_string(files) + " file(s) copied"); }

// %0 to %9 become the batch file's name and arguments, %% a single %.
std::string substituteArguments(const std::string& line, const std::vector<Word>& words) {
    std::string result;
    // With the words "b.bat" and "x y", %1 becomes "x y" in quotes, %2 becomes nothing and 50%%
    // becomes 50%. The line is passed over once, so a percent sign inside an inserted argument is
    // not expanded again.
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '%' && i + 1 < line.size()) {
            char next = line[i + 1];
            if (next == '%') {
                result += '%';
                ++i;
                continue;
            }
            if (next >= '0' && next <= '9') {
                std::size_t index = static_cast<std::size_t>(next - '0');
                if (index < words.size()) result += quotedIfBlank(words[index].text);
                ++i;
                continue;
            }
        }
        // A percent sign before any other character, or at the end of the line, is kept as it is.
        result += line[i];
    }
    return result;
}

// Lines of a batch file that are not commands.
bool isBatchNoise(const std::string& line) {
    std::string lower = lowerCase(line);
    // The echo switches are compared whole, so "echo off we go" still prints. "rem" needs a blank
    // or tab after it, so a program called "remove" is still run.
    return lower.empty() || lower.starts_with(":") || lower == "echo off" || lower == "echo on" || lower == "rem" ||
           lower.starts_with("rem ") || lower.starts_with("rem\t");
}

}  // namespace

RunRules runRulesFromEnvironment(const std::string& line) {
    RunRules rules;
    const char* foreign = std::getenv(platform::kForeignDriveVariable);
    // An empty variable counts as unset, and the rules then keep their defaults.
    if (!foreign || !*foreign) return rules;
    rules.trust = platform::DriveTrust::Foreign;
    const char* granted = std::getenv(platform::kGrantedCommandVariable);
    // The grant holds for one exact line: a difference of a single blank leaves host programs
    // refused.
    rules.hostProgramsGranted = granted && line == granted;
    return rules;
}

int Interpreter::run(const std::string& line) { return run(commandOfLine(line)); }

int Interpreter::run(const Command& command) {
    const std::string& line = command.line;
    const std::vector<Word>& words = command.words;
    // An empty line succeeds without being counted, even after a stop.
    if (words.empty()) return 0;
    if (stopped_) return 1;
    // The nesting limit alone does not bound the work: in a chain of 16 batch files that each
    // start the next one twice, the last runs 32768 times. The count spans all nested files
    // because they run in this same object.
    if (++commandsRun_ > kMostCommands) return stop("Batch processing stopped: too many commands");
    std::string name = lowerCase(words[0].text);
    if (name.size() == 2 && startsWithDrive(name)) return changeDrive(name[0]);
    if (name == "copy") return copy(words);
    if (name == "echo" || name == "echo.") return echo(line, words);
    if (name == "type") return type(words);
    if (name == "cd" || name == "chdir") return changeDirectory(words);
    // "cd.." and "cd\" need no blank.
    if (name.size() > 2 && name.starts_with("cd") && (name[2] == '.' || name[2] == '\\')) {
        // "cd..\games" is split into "cd" and "..\games", the form changeDirectory expects; the
        // character test keeps a name such as "cdplay" out.
        std::vector<Word> split{{"cd", 2}, {words[0].text.substr(2), words[0].end}};
        return changeDirectory(split);
    }
    if (name == "ver") {
        say("Tessarin command interpreter " TESSARIN_VERSION);
        return 0;
    }
    return runProgram(words);
}

int Interpreter::stop(const char* reason) {
    // Only the first reason is printed, however many levels are still unwinding.
    if (!stopped_) say(reason);
    stopped_ = true;
    return 1;
}

int Interpreter::copy(const std::vector<Word>& words) {
    // Switches are dropped wherever they stand, so a name that begins with a slash cannot be given
    // as a file here.
    std::vector<std::string> names;
    for (std::size_t i = 1; i < words.size(); ++i)
        if (!words[i].text.starts_with("/")) names.push_back(words[i].text);  // /B, /Y and the like
    if (names.empty() || names.size() > 2) {
        say("The syntax of the command is incorrect");
        return 1;
    }
    // With one name the destination stays empty, which copyFile takes as the current directory.
    std::string destination = names.size() == 2 ? names[1] : std::string();
    CopyOutcome outcome = copyFile(drives_, names[0], destination);
    switch (outcome.result) {
        case CopyResult::Copied:
            reportCopied(1);
            return 0;
        case CopyResult::SourceNotFound: say("File not found - " + names[0]); break;
        case CopyResult::DestinationNotFound: say("Path not found - " + destination); break;
        case CopyResult::OntoItself: say("File cannot be copied onto itself"); break;
        case CopyResult::WriteFailed:
            say("Cannot write " + (destination.empty() ? std::string(".") : destination) + ": " + outcome.detail);
            break;
    }
    // Each failure above breaks out to here, so its reason is followed by a count of zero.
    reportCopied(0);
    return 1;
}

int Interpreter::echo(const std::string& line, const std::vector<Word>& words) {
    // The text as written, blanks and quotes kept, after one separating blank.
    std::string text = line.substr(words[0].end);
    if (!text.empty() && (text[0] == ' ' || text[0] == '\t')) text.erase(0, 1);
    // A bare "echo" reports its state, while "echo." skips this and prints an empty line.
    if (lowerCase(words[0].text) == "echo" && trimmed(text).empty()) {
        say("ECHO is on");
        return 0;
    }
    std::string lower = lowerCase(trimmed(text));
    // The length tells "echo" from "echo.": "echo on" is accepted silently, but "echo. on" prints
    // "on".
    if (words[0].text.size() == 4 && (lower == "on" || lower == "off")) return 0;
    say(text);
    return 0;
}

int Interpreter::type(const std::vector<Word>& words) {
    if (words.size() < 2) {
        say("The syntax of the command is incorrect");
        return 1;
    }
    for (std::size_t i = 1; i < words.size(); ++i) {
        const std::string& name = words[i].text;
        platform::DosDrives::Resolved file = drives_.resolve(name);
        // The first name that fails ends the command; files before it have already been shown, and
        // later ones are not tried.
        if (file.error != platform::PathError::None || !file.exists) {
            say("File not found - " + name);
            return 1;
        }
        // A folder, a device or a pipe is no file to show; reading one
        // would fail or wait for ever.
        std::error_code error;
        host::StdioFile in;
        if (!file.isDirectory && fs::is_regular_file(file.hostPath, error)) in = host::openStdio(file.hostPath, "rb");
        // A file that was not opened because of its kind and one that failed to open both arrive
        // here as null.
        if (!in) {
            say("Access denied - " + name);
            return 1;
        }
        // Copied piece by piece: the file may be larger than is worth holding.
        char buffer[4096];
        for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, in.get())) > 0;)
            writeOutput(std::string_view(buffer, got));
        // fread returns 0 at the end of the file and on an error alike; only ferror tells them
        // apart.
        if (std::ferror(in.get())) {
            say("Read fault - " + name);
            return 1;
        }
    }
    flushOutput();
    return 0;
}

int Interpreter::changeDirectory(const std::vector<Word>& words) {
    // "cd" and "cd d:" only report a folder, the second for a drive that need not be the current
    // one. "cd d:\games" goes on to the change below.
    if (words.size() < 2 || (words[1].text.size() == 2 && startsWithDrive(words[1].text))) {
        char drive = words.size() < 2 ? drives_.currentDrive()
                                      : static_cast<char>(std::toupper(static_cast<unsigned char>(words[1].text[0])));
        if (!drives_.isMapped(drive)) {
            say("Invalid drive");
            return 1;
        }
        say(std::string(1, drive) + ":" + drives_.currentDirectory(drive));
        return 0;
    }
    if (drives_.changeDirectory(words[1].text) != platform::PathError::None) {
        say("Invalid directory");
        return 1;
    }
    return 0;
}

int Interpreter::changeDrive(char drive) {
    // Checked first, so a refused change leaves the current drive as it was.
    if (!drives_.isMapped(drive)) {
        say("Invalid drive");
        return 1;
    }
    drives_.setCurrentDrive(drive);
    return 0;
}

int Interpreter::runProgram(const std::vector<Word>& words) {
    const char* path = std::getenv("PATH");
    const platform::CommandTarget target =
        platform::findCommandTarget(drives_, words[0].text, path ? path : "", helperFolder(), rules_.trust);
    // Batch files and DOS programs return from inside the switch; a helper or a permitted host
    // program breaks out to the shared launch below.
    switch (target.kind) {
        case platform::TargetKind::NotFound: say("Bad command or file name"); return kNotFoundStatus;
        case platform::TargetKind::Batch: return runBatch(target.file, words);
        case platform::TargetKind::DosProgram: return runDosProgram(target.file, words);
        case platform::TargetKind::MisplacedMarker:
            say(words[0].text + ": cannot be started: the file stands for the helper " + target.helper +
                ", which it does only where it is named " + target.helper);
            return kNotExecutableStatus;
        case platform::TargetKind::Helper:
            if (target.program.empty()) {
                say(words[0].text + ": cannot be started: the helper program " + target.helper +
                    " is not installed in " + helperFolder().string());
                return kNotExecutableStatus;
            }
            break;
        case platform::TargetKind::HostProgram:
            // The shell asks before such a command; anything that comes
            // past the question (a batch file, a nested interpreter) stops here.
            if (!rules_.hostProgramsGranted) {
                say(words[0].text + ": not started: it is a host program, and this drive is not one of your own");
                return kNotExecutableStatus;
            }
            break;
    }
    // A marker's helper is started as the marker's file (pc1 and pc2 find
    // their power.ini beside it); a helper named on a foreign drive as itself.
    std::vector<std::string> arguments{target.file.empty() ? target.program.string() : target.file.string()};
    for (std::size_t i = 1; i < words.size(); ++i) arguments.push_back(hostArgument(words[i].text));
    // The child writes to the same standard output, so text still held here would otherwise appear
    // after the child's.
    flushOutput();
    ProgramRun run = runHostProgram(target.program, arguments, childEnvironment(), drives_.currentHostDirectory());
    // A failed start is reported apart from the exit status, so a program's own non-zero status is
    // passed on without a message.
    if (run.startError != 0) {
        say(words[0].text + ": cannot be started: " + std::strerror(run.startError));
        return kNotExecutableStatus;
    }
    return run.exitStatus;
}

// A DOS program goes to the DOS runner; its arguments stay DOS words, as a
// DOS program expects them.
int Interpreter::runDosProgram(const fs::path& hostPath, const std::vector<Word>& words) {
    platform::DosProgramLaunch launch;
    launch.image = hostPath;
    // Taken from the word as typed: "c:\games\play" is shown as "PLAY", without the extension of
    // the file found.
    launch.shownName = upperCase(lastComponent(words[0].text));
    for (std::size_t i = 1; i < words.size(); ++i) launch.arguments.push_back(words[i].text);
    launch.environment = childEnvironment();
    launch.display = platform::displayFromEnvironment(std::getenv(platform::kHeadlessVariable));
    platform::DosProgramRun run = dos_.run(launch, [] { flushOutput(); });
    // Where none can run, the shell ends: whoever runs this interpreter says why.
    if (run.result == platform::DosProgramResult::Unavailable) throw platform::DosProgramsUnavailable(run.message);
    if (!run.message.empty()) say(run.message);
    // A DOS program that DOSBox could not be given cannot be started.
    return run.result == platform::DosProgramResult::Ran ? run.exitStatus : kNotExecutableStatus;
}

int Interpreter::runBatch(const fs::path& hostPath, const std::vector<Word>& words) {
    // The depth is 0 for the outermost file, so 16 files can be open at once and a seventeenth
    // stops the whole run.
    if (batchDepth_ >= kDeepestBatchNesting) return stop("Batch files nested too deeply");
    host::LineReader in(hostPath);
    if (!in.isOpen()) {
        say("Bad command or file name");
        return 1;
    }
    // Raised only once the file is open, so the early returns above have nothing to undo.
    ++batchDepth_;
    int status = 0;
    std::string line;
    while (!stopped_ && in.next(line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        line = trimmed(line);
        // Trimmed again because blanks may follow the @, as in "@ echo off".
        if (line.starts_with("@")) line = trimmed(line.substr(1));
        // Tested before substitution, so skipped lines leave the status alone and the file returns
        // that of its last command, or 0 if it had none.
        if (isBatchNoise(line)) continue;
        status = run(substituteArguments(line, words));
    }
    --batchDepth_;
    return status;
}

// An argument that is a DOS path reaches the program as the host path; one
// on an unmapped drive, or not a path at all, stays as it is.
std::string Interpreter::hostArgument(const std::string& word) const {
    // A plain name like "readme.txt" needs no translation, since the program starts in the host
    // folder of the current DOS directory.
    if (!startsWithDrive(word) && word.find('\\') == std::string::npos) return word;
    platform::DosDrives::Resolved resolved = drives_.resolve(word);
    // Whether the file exists is not asked, so the name of a file the program is yet to create can
    // be translated too.
    return resolved.error == platform::PathError::None ? resolved.hostPath.string() : word;
}

// Where the shell said the helpers are; else beside this interpreter, as
// they are installed.
fs::path Interpreter::helperFolder() const {
    const char* named = std::getenv(platform::kHelperFolderVariable);
    return named && *named ? fs::path(named) : dos::programFolder();
}

std::map<std::string, std::string> Interpreter::childEnvironment() const {
    std::map<std::string, std::string> environment;
    for (char** entry = environ; entry && *entry; ++entry) {
        // The first equals sign divides the entry: "A=b=c" gives the name "A" and the value "b=c".
        // Entries without a name are skipped.
        const char* equals = std::strchr(*entry, '=');
        if (!equals || equals == *entry) continue;
        environment.emplace(std::string(*entry, static_cast<std::size_t>(equals - *entry)), std::string(equals + 1));
    }
    // The drives are written into this copy, so the interpreter's own environment does not change.
    drives_.exportTo(environment);
    return environment;
}

}  // namespace command
