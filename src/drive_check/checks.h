#pragma once
// The parts of the drive check, each reading one kind of file as the shell
// does, and what they share: the drive table and the list of problems.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "drive_check/drive_check.h"
#include "drive_check/reading_host.h"
#include "drive_check/shell_lines.h"
#include "machine/machine.h"
#include "platform/dos_paths.h"
#include "platform/runtime.h"

namespace drive_check {

class Context {
public:
    explicit Context(const Setup& setup);
    ~Context();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    const Setup& setup;

private:
    // The platform the shell reads its files through, on a machine of the
    // check's own, installed while the check runs.
    machine::Machine machine_;
    ReadingHost host_;
    platform::Runtime runtime_;

public:
    platform::DosDrives& drives;  // C: mapped, its current directory the start directory
    std::vector<Problem> problems;

    // A shown link's caption, for the check of its width.
    struct Caption {
        std::string file;
        int line = 0;
        int slot = 0;
        std::string text;
    };
    std::vector<Caption> captions;

    void report(const std::string& dosPath, int line, std::string what, std::string fix,
                ProblemKind kind = ProblemKind::Other);
    // A variable of the DOS environment, empty when it is not set.
    std::string variable(const std::string& name) const;

    // The host path of the file the shell opens as `dosPath`; when there is
    // none, the problem is reported (`when` tells when the shell meets it,
    // e.g. "at start") and the result is empty.
    std::optional<std::filesystem::path> findFile(const std::string& dosPath, const std::string& when);
    // The lines of the file `dosPath` as the shell's ReadLine gives them,
    // at most the first `mostLines` of them (as many as the shell reads),
    // reported as missing when it is.
    static constexpr std::size_t kAllLines = static_cast<std::size_t>(-1);
    std::optional<ShellLines> readLines(const std::string& dosPath, const std::string& when,
                                        std::size_t mostLines = kAllLines);
    // Reports the first line of `lines` (among the first `count`) that ends
    // in a lone LF, with `consequence` telling what the shell then does.
    void reportLoneLf(const std::string& dosPath, const ShellLines& lines, std::size_t count,
                      const std::string& consequence);
};

// HomeDir + "Plume.qbf" and "impact.qbf"; returns whether text can be
// measured in the first.
bool checkFonts(Context& context, const std::string& homeDir);
// The captions of the shown links against their buttons, in the font.
void checkCaptions(Context& context, const std::string& homeDir);
// The 40 link files; returns whether any link is shown.
bool checkLinks(Context& context, const std::string& homeDir);
// The [sound] value of "tessarin.ini" and its line (0 without a [sound] section).
struct SoundSetting {
    std::string device;
    int line = 0;
};
// "tessarin.ini" and "tsx.ini".
SoundSetting checkSettings(Context& context, const std::string& homeDir);
// The start and quit sounds for the device the settings chose.
void checkSounds(Context& context, const std::string& homeDir, const SoundSetting& setting);
// The interpreter the shell runs commands through, when it runs any.
void checkCommandInterpreter(Context& context);
// The helper programs (pc1, pc2, HomeDir + "pc") whose markers stand for a
// helper that is not installed.
void checkHelpers(Context& context, const std::string& homeDir);
// The helper a marker file stands for; empty when the file is missing or no marker.
std::string markerName(const platform::DosDrives::Resolved& file);
// Reports the marker `dosPath`, which stands for `helper`, which is not installed.
void reportMissingHelper(Context& context, const std::string& dosPath, const std::string& helper,
                         const std::string& consequence);

// What the sound card's check (BLASTER, the reset, the DMA channel) says
// for this BLASTER value on this card: empty when the card plays, else the
// message the shell ends with.
std::string cardCheckMessage(const std::optional<std::string>& blaster, const machine::SoundBlasterSettings& card);

// Where the command interpreter finds the program that a command line
// starts: nothing when it finds none ("Bad command or file name"); an empty
// path for a built-in command.
struct FoundProgram {
    bool found = false;
    bool builtIn = false;
    std::filesystem::path hostPath;
};
FoundProgram findProgram(const platform::DosDrives& drives, const std::string& commandLine, const std::string& path);

}  // namespace drive_check
