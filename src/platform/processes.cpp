// RunCommand, ReplaceProgram and ReadEnvironment: programs run on the host in
// front of the shell, their output shown at the text cursor.

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "dos/cp437.h"
#include "host/common/wave_io.h"
#include "platform/child_environment.h"
#include "platform/command_report.h"
#include "platform/dos_paths.h"
#include "platform/file_table.h"
#include "platform/helper_markers.h"
#include "platform/program_runner.h"
#include "platform/minute_event.h"
#include "platform/runtime.h"
#include "host/common/terminal_lines.h"
#include "host/system/host_files.h"

namespace {

using platform::Runtime;

constexpr std::size_t kLongestCommandLine = 124;

// The last component of a DOS path: after the last backslash, slash or colon.
std::string lastComponent(const std::string& dosPath) {
    std::size_t cut = dosPath.find_last_of("\\/:");
    return cut == std::string::npos ? dosPath : dosPath.substr(cut + 1);
}

std::string upperCase(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// Program output to the screen: UTF-8 becomes code page 437, '\r' is dropped
// (the cursor has no use for it), and bytes that are not UTF-8 are taken as
// code page 437 already.
class ScreenWriter {
public:
    void write(std::string_view bytes) {
        for (char c : bytes) take(static_cast<unsigned char>(c));
    }
    void finish() { flushRaw(); }

private:
    void take(unsigned char b) {
        if (expected_ > 0) {
            if ((b & 0xC0) == 0x80) {
                pending_.push_back(b);
                if (pending_.size() == expected_) putSequence();
                return;
            }
            flushRaw();
        }
        if (b < 0x80) {
            putByte(b);
            return;
        }
        std::size_t length = b >= 0xC2 && b <= 0xDF ? 2 : b >= 0xE0 && b <= 0xEF ? 3 : b >= 0xF0 && b <= 0xF4 ? 4 : 0;
        if (length == 0) {
            platform::putCharacter(b);
            return;
        }
        pending_.assign(1, b);
        expected_ = length;
    }

    void putByte(unsigned char b) {
        if (b == '\n') platform::putLineEnd();
        else if (b != '\r') platform::putCharacter(b);
    }

    void putSequence() {
        char32_t c = pending_[0] & (0x7F >> pending_.size());
        for (std::size_t i = 1; i < pending_.size(); ++i) c = (c << 6) | (pending_[i] & 0x3F);
        constexpr char32_t kSmallest[5] = {0, 0, 0x80, 0x800, 0x10000};
        bool valid = c >= kSmallest[pending_.size()] && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF);
        if (!valid) {
            flushRaw();
            return;
        }
        int byte = dos::unicodeToCp437(c);
        platform::putCharacter(byte >= 0 ? static_cast<std::uint8_t>(byte) : '?');
        pending_.clear();
        expected_ = 0;
    }

    void flushRaw() {
        for (std::uint8_t b : pending_) platform::putCharacter(b);
        pending_.clear();
        expected_ = 0;
    }

    std::vector<std::uint8_t> pending_;
    std::size_t expected_ = 0;
};

// Mixes what the speaker player left in the capture file (16-bit stereo at
// the machine's audio rate; anything else is ignored) into the machine's
// audio and lets the machine's time run over it, as if the sound had played
// while the command ran. A second at a time, so that a long sound never
// lies in memory whole.
constexpr std::size_t kPieceFrames = machine::kAudioRateHz;

bool holdsMachineAudio(const host::WaveFileReader& reader) {
    const host::WaveFormat& format = reader.format();
    const host::WaveFormat expected = host::kMachineAudioFormat;
    return reader.isOpen() && format.channels == expected.channels && format.rateHz == expected.rateHz &&
           format.bitsPerSample == expected.bitsPerSample;
}

// The sound a quick start plays on while the shell goes ahead: the machine
// plays it a second at a time from its clock's own events, from the open
// file (gone from its folder already, so the next command's capture is
// another file).
struct SoundPlayingOn {
    explicit SoundPlayingOn(const std::string& captureFile) : reader(captureFile) {}
    host::WaveFileReader reader;
    std::uint64_t nextFrame = 0;
};

void playNextPiece(Runtime& r, const std::shared_ptr<SoundPlayingOn>& sound) {
    std::string bytes;
    std::vector<std::int16_t> frames;
    if (r.machine.quitRequested() || !sound->reader.readFrames(kPieceFrames, bytes)) return;
    host::samplesFromLittleEndian(bytes, frames);
    r.machine.audio.play(machine::nanosecondsOfFrames(sound->nextFrame), frames);
    sound->nextFrame += frames.size() / 2;
    r.machine.scheduler.schedule(
        machine::nanosecondsOfFrames(sound->nextFrame), [&r, sound] { playNextPiece(r, sound); },
        machine::Scheduler::Reach::Background);
}

void playCapturedSoundOn(Runtime& r, const std::string& captureFile) {
    auto sound = std::make_shared<SoundPlayingOn>(captureFile);
    std::error_code ignored;
    std::filesystem::remove(captureFile, ignored);
    if (!holdsMachineAudio(sound->reader)) return;
    sound->nextFrame = machine::frameAt(r.machine.now());
    playNextPiece(r, sound);
}

void playCapturedSound(Runtime& r, const std::string& captureFile) {
    // A quick start does not wait for the start sound.
    if (r.startUpQuickly) {
        playCapturedSoundOn(r, captureFile);
        return;
    }
    host::WaveFileReader reader(captureFile);
    const bool usable = holdsMachineAudio(reader);
    // Pieces placed on whole frames from the first one on follow each other
    // without a gap.
    const std::uint64_t firstFrame = machine::frameAt(r.machine.now());
    std::uint64_t played = 0;
    std::string bytes;
    std::vector<std::int16_t> frames;
    while (usable && !r.machine.quitRequested() && reader.readFrames(kPieceFrames, bytes)) {
        host::samplesFromLittleEndian(bytes, frames);
        r.machine.audio.play(machine::nanosecondsOfFrames(firstFrame + played), frames);
        played += frames.size() / 2;
        platform::waitUntil(machine::nanosecondsOfFrames(firstFrame + played), host::InputDelivery::Discard);
    }
    std::error_code ignored;
    std::filesystem::remove(captureFile, ignored);
}

// The command interpreter: COMSPEC when it names a host program, the
// installed helper when it names a marker; the bundled interpreter for any
// COMMAND.COM that is neither (a drive without it too). On a foreign drive
// always the bundled one, which keeps to the rules of such a drive.
std::filesystem::path commandInterpreter(const Runtime& r, Where where) {
    if (r.options.driveTrust == platform::DriveTrust::Foreign) {
        if (r.options.bundledInterpreter.empty()) RaiseFailure(Failure::IllegalFunctionCall, where);
        return r.options.bundledInterpreter;
    }
    std::string comspec = r.environment.value("COMSPEC");
    if (comspec.empty()) comspec = "\\COMMAND.COM";
    platform::DosDrives::Resolved resolved = r.drives->resolve(comspec);
    if (resolved.error == platform::PathError::None && resolved.exists && !resolved.isDirectory &&
        host::hostFileKind(resolved.hostPath) == host::HostFileKind::HostExecutable)
        return resolved.hostPath;
    if (resolved.error == platform::PathError::None && resolved.exists && !resolved.isDirectory) {
        std::filesystem::path helper =
            platform::helperProgram(r.options.helperFolder, platform::helperMarkerName(resolved.hostPath));
        if (!helper.empty()) return helper;
    }
    if (upperCase(lastComponent(comspec)) == "COMMAND.COM" && !r.options.bundledInterpreter.empty())
        return r.options.bundledInterpreter;
    RaiseFailure(Failure::IllegalFunctionCall, where);
}

// Ends the shell with one line at the text cursor and on standard error:
// the program that was to take its place cannot run. A window keeps the
// line on its screen for a while.
[[noreturn]] void endWithMessage(const std::string& message, int exitStatus = 1) {
    for (char c : message) platform::putCharacter(static_cast<std::uint8_t>(c));
    platform::putLineEnd();
    host::writeTerminalLine(message);
    platform::printCheckDriveHint();
    platform::runtime().host.setTitleNotice(message);
    platform::holdLastMessage();
    throw ProgramEnd{exitStatus};
}

// "copy ..." in any case: the interpreter's built-in.
bool isCopyCommand(const std::string& commandLine) {
    const std::size_t start = commandLine.find_first_not_of(" \t");
    return start != std::string::npos && upperCase(commandLine.substr(start, 5)) == "COPY ";
}

// A copy the interpreter could not make (the settings rewrite's, whose
// outcome the shell does not look at) is seen all the same: its message
// stays on the screen until a key, a click or five seconds, and the
// terminal says it.
void showFailedCopy(const std::string& commandLine, const std::string& message) {
    constexpr machine::Nanoseconds kHold = 5 * machine::kNanosecondsPerSecond;
    host::writeTerminalLine(commandLine + ": " + (message.empty() ? "the copy failed" : message));
    platform::holdMessage(kHold, platform::HoldIn::Everywhere);
}

// A moment in real time, `after` from now; never for machine::kNever.
class Deadline {
public:
    explicit Deadline(host::Nanoseconds after)
        : never_(after == machine::kNever), at_(std::chrono::steady_clock::now() + std::chrono::nanoseconds(never_ ? 0 : after)) {}
    bool passed() const { return !never_ && std::chrono::steady_clock::now() >= at_; }

private:
    bool never_;
    std::chrono::steady_clock::time_point at_;
};

// RunCommand's side of the running command: its output at the text cursor,
// the host kept going, and the command asked to end once the window closed
// or nothing more of the script can reach it.
class CommandScreen final : public platform::CommandWatch {
public:
    CommandScreen(Runtime& r, const std::string& commandLine) : r_(r), commandLine_(commandLine) {}

    void started() override { noMoreInput_.emplace(r_.host.timeLeftForPrograms()); }
    void output(std::string_view bytes) override {
        screen_.write(bytes);
        said_.take(bytes);
    }
    bool shouldEnd() override {
        r_.host.pump(host::InputDelivery::Discard);
        if (askedToEnd_) return false;
        // A closed window ends the shell: the command is asked to end first.
        if (r_.machine.quitRequested()) return askedToEnd_ = true;
        if (noMoreInput_ && noMoreInput_->passed()) {
            host::writeTerminalLine("the script has no more commands, and the command " + commandLine_ +
                                    " still ran: it is asked to end");
            return askedToEnd_ = true;
        }
        return false;
    }
    void finish() { screen_.finish(); }
    const platform::CommandOutput& said() const { return said_; }

private:
    Runtime& r_;
    const std::string& commandLine_;
    std::optional<Deadline> noMoreInput_;
    bool askedToEnd_ = false;
    ScreenWriter screen_;
    platform::CommandOutput said_;
};

platform::ProgramRunner& programRunner(const Runtime& r, Where where) {
    if (!r.options.programs) RaiseFailure(Failure::IllegalFunctionCall, where);
    return *r.options.programs;
}

// The command line as the interpreter is to run it: its environment with
// the consent the user gave for this line, and the speaker player's capture
// file (removed first, so that only this command's sound is played).
platform::CommandLaunch commandLaunch(Runtime& r, const std::string& commandLine, Where where) {
    platform::CommandLaunch launch;
    launch.interpreter = commandInterpreter(r, where);
    launch.commandLine = commandLine;
    launch.environment = childEnvironment(r);
    // The one command the user let start a host program, this once.
    if (!r.grantedCommand.empty() && r.grantedCommand == commandLine)
        launch.environment[platform::kGrantedCommandVariable] = commandLine;
    r.grantedCommand.clear();
    launch.workingDirectory = r.drives->currentHostDirectory();
    launch.drives = r.drives.get();
    return launch;
}

// After the command: the machine at the host's time, the keyboard back, its
// sound played and its end reported.
void afterCommand(Runtime& r, const std::string& commandLine, const platform::CommandRun& run,
                  const std::string& captureFile, const CommandScreen& screen) {
    r.machine.advanceTo(r.host.now());
    // A program that opened a window of its own (DOSBox) gave the keyboard to it.
    r.host.takeFocusBack();
    if (!captureFile.empty() && !r.machine.quitRequested()) playCapturedSound(r, captureFile);
    platform::noteActivity();
    if (run.askedToEnd || r.machine.quitRequested()) return;
    // The settings rewrite's copy has its own hold; any other command that
    // failed is said with the file it came from.
    if (run.exitStatus != 0 && isCopyCommand(commandLine)) showFailedCopy(commandLine, screen.said().joinedLines());
    else platform::reportCommandEnd(r, commandLine, run.exitStatus, screen.said().lastLine());
}

// The DOS program `resolved` takes the shell's place: a window of the shell
// closes before the program's own opens, and the shell ends with the
// program's status.
[[noreturn]] void replaceWithDosProgram(Runtime& r, const platform::DosDrives::Resolved& resolved,
                                        const std::string& shownName, Where where) {
    platform::DosProgramLaunch launch;
    launch.image = resolved.hostPath;
    launch.shownName = shownName;
    launch.environment = childEnvironment(r);
    launch.display = r.host.showsWindow() ? platform::EmulatorDisplay::Window : platform::EmulatorDisplay::Headless;
    if (const host::Nanoseconds left = r.host.timeLeftForPrograms(); left != machine::kNever)
        launch.longestRun = std::chrono::nanoseconds(left);
    const platform::DosProgramRun run = programRunner(r, where).dosPrograms().run(launch, [&r] {
        r.host.programEnding(0);
        std::fflush(nullptr);
    });
    if (run.result != platform::DosProgramResult::Ran) endWithMessage(run.message, run.exitStatus);
    if (run.endedAfterLongestRun)
        host::writeTerminalLine("the script has no more commands, and DOSBox still ran " + shownName +
                                ": it was asked to end");
    if (!run.message.empty()) host::writeTerminalLine(run.message);
    throw ProgramEnd{run.exitStatus};
}

}  // namespace

std::string ReadEnvironment(const std::string& name, Where where) {
    platform::enterOperation(where);
    return platform::runtime().environment.value(name);
}

void RunCommand(const std::string& commandLine, Where where) {
    platform::enterOperation(where);
    Runtime& r = platform::runtime();
    if (commandLine.size() > kLongestCommandLine) RaiseFailure(Failure::IllegalFunctionCall, where);
    platform::ProgramRunner& runner = programRunner(r, where);

    // The minute handler must not draw over the command's output.
    platform::MinuteHold hold(r);

    platform::CommandLaunch launch = commandLaunch(r, commandLine, where);
    std::string captureFile = r.host.speakerCaptureFile();
    if (!captureFile.empty()) {
        std::error_code ignored;
        std::filesystem::remove(captureFile, ignored);
        launch.environment[platform::kSpeakerOutVariable] = captureFile;
    }

    CommandScreen screen(r, commandLine);
    const host::Result<platform::CommandRun> ran = runner.runCommand(launch, screen);
    if (ran.error() == ENOMEM || ran.error() == EAGAIN) RaiseFailure(Failure::OutOfMemory, where);
    if (!ran) RaiseFailure(Failure::IllegalFunctionCall, where);
    const platform::CommandRun& run = ran.value();
    screen.finish();
    // What the command wrote before it stays above the line.
    if (!run.shellEnds.empty()) endWithMessage(run.shellEnds);
    afterCommand(r, commandLine, run, captureFile, screen);
}

namespace {

// The host says a program runs in front of the desktop while one lives.
class ProgramShownRunning {
public:
    ProgramShownRunning(host::Host& shown, const std::string& name) : host_(shown) { host_.setProgramRunning(name); }
    ~ProgramShownRunning() { host_.setProgramRunning({}); }
    ProgramShownRunning(const ProgramShownRunning&) = delete;
    ProgramShownRunning& operator=(const ProgramShownRunning&) = delete;

private:
    host::Host& host_;
};

}  // namespace

void RunLinkCommand(const std::string& caption, const std::string& commandLine, Where where) {
    const ProgramShownRunning shown(platform::runtime().host, caption.empty() ? commandLine : caption);
    RunCommand(commandLine, where);
}

void ReplaceProgram(const std::string& fileName, Where where) {
    platform::enterOperation(where);
    Runtime& r = platform::runtime();
    // First, so that a program just written (the game runner's) is in place;
    // a file that cannot be saved ends the shell with its failure, and
    // nothing is started.
    platform::saveAllFiles(where);
    std::string name = fileName;
    if (lastComponent(name).find('.') == std::string::npos) name += ".EXE";

    platform::DosDrives::Resolved resolved = r.drives->resolve(name);
    auto fail = [&](Failure failure) { RaiseFileFailure(failure, name, r.drives->hostPathFor(name).string(), where); };
    if (resolved.error == platform::PathError::PathNotFound) fail(Failure::PathNotFound);
    if (resolved.error == platform::PathError::BadFileName) fail(Failure::BadFileName);
    if (!resolved.exists) fail(Failure::FileNotFound);
    if (resolved.isDirectory) fail(Failure::PathFileAccessError);

    std::string shownName = upperCase(lastComponent(name));
    if (host::hostFileKind(resolved.hostPath) != host::HostFileKind::HostExecutable)
        replaceWithDosProgram(r, resolved, shownName, where);
    if (r.options.driveTrust == platform::DriveTrust::Foreign)
        endWithMessage(shownName + " is not started: it is a host program, and this drive is not one of your own");
    if (const int error = host::executableError(resolved.hostPath); error != 0)
        endWithMessage(shownName + " cannot be started: " + std::strerror(error));
    platform::HostProgramStart start;
    start.arguments = {resolved.hostPath.string()};
    start.environment = childEnvironment(r);
    start.directory = r.drives->currentHostDirectory();
    start.beforeStart = [&r] {
        r.host.programEnding(0);
        if (r.closeOutputs) r.closeOutputs();
        std::fflush(nullptr);
    };
    const host::HostFailure failure = programRunner(r, where).replaceShell(start);
    endWithMessage(shownName + " cannot be started: " + failure.what());
}
