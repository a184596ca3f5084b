// The interpreter's host programs in the page (the native build has
// host_program.cpp): run inside the program by name, as nothing can be
// started there.
#include "page_programs.h"

#include <emscripten.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string_view>

#include "command_output.h"
#include "eight_bit_wave.h"
#include "host/common/file_bytes.h"
#include "host/common/wave_io.h"
#include "host_program.h"
#include "host/system/host_programs.h"
#include "host/system/replaced_file.h"
#include "host/web/page_drive.h"
#include "speaker_render.h"

// clang-format off
EM_JS(void, page_open_url, (const char* url), { Module.tessarin.openUrl(UTF8ToString(url)); });
// The path arrives as an address in the program's memory. UTF8ToString makes a JavaScript string
// of it, so the caller's buffer need only last for the call.
EM_JS(void, page_open_file, (const char* path), { Module.tessarin.openFile(UTF8ToString(path)); });
// clang-format on

namespace page {

namespace fs = std::filesystem;

namespace {

// Used twice: providePagePrograms puts a file in place for each name, and runHostProgram sends the
// same names to opener.
constexpr const char* kOpeners[] = {"x-www-browser", "xdg-open", "sensible-browser"};

// One line of a program's output.
void say(std::string_view line) {
    std::string text(line);
    text += '\n';
    command::writeOutput(text);
}

bool isWebAddress(const std::string& text) {
    return text.starts_with("http://") || text.starts_with("https://");
}

// A program's file name as the program sees it: a relative one is taken
// in the folder the command runs in, as a started program's would be.
fs::path inFolder(const fs::path& folder, const std::string& name) {
    const fs::path file(name);
    return file.is_absolute() || folder.empty() ? file : folder / file;
}

// Why the sound file cannot be played before its contents are looked at:
// a name that is no file is said as such, not as a file of the wrong kind.
std::string soundFileProblem(const std::string& shownName, const fs::path& file) {
    switch (host::openPlainFile(file).refusal) {
        case host::FileRefusal::None: return "";
        case host::FileRefusal::Missing: return shownName + " does not exist";
        case host::FileRefusal::NotPlainFile: return shownName + " is not a plain file";
        case host::FileRefusal::TooLarge:
        case host::FileRefusal::Unreadable: break;
    }
    return shownName + " cannot be read";
}

// pc <sound file> [/s:N]: the sound into the capture file the shell mixes
// into the machine's audio (TESSARIN_SPEAKER_OUT, which the page's host always gives).
int speakerPlayer(const std::vector<std::string>& arguments, const fs::path& folder) {
    std::string soundFile;
    int loudness = 100;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument.size() >= 3 && argument[0] == '/' && (argument[1] == 's' || argument[1] == 'S') &&
            argument[2] == ':') {
            const std::string digits = argument.substr(3);
            if (digits.empty() || digits.size() > 6 ||
                !std::all_of(digits.begin(), digits.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
                say("pc: bad option " + argument + " (usage: pc <sound file> [/s:N], N from 0 to 100)");
                return 1;
            }
            loudness = std::min(std::stoi(digits), 100);
        } else if (soundFile.empty()) {
            soundFile = argument;
        } else {
            say("pc: one sound file only (usage: pc <sound file> [/s:N])");
            return 1;
        }
    }
    if (soundFile.empty()) {
        say("pc: usage: pc <sound file> [/s:N]");
        return 1;
    }
    const fs::path file = inFolder(folder, soundFile);
    std::string problem = soundFileProblem(soundFile, file);
    if (!problem.empty()) {
        say("pc: " + problem);
        return 1;
    }
    std::unique_ptr<speaker::EightBitWave> wave = speaker::EightBitWave::open(file, problem);
    if (!wave) {
        say("pc: " + problem);
        return 1;
    }
    const char* captureFile = std::getenv("TESSARIN_SPEAKER_OUT");
    if (!captureFile || !*captureFile) return 0;
    speaker::StereoRender render(*wave, loudness);
    host::WaveFileWriter out(captureFile, {2, speaker::kOutputRateHz, 16});
    for (std::span<const std::int16_t> piece = render.next(4096); !piece.empty() && out.good(); piece = render.next(4096))
        out.append(piece);
    if (!out.close()) {
        say(std::string("pc: cannot write ") + captureFile);
        return 1;
    }
    return 0;
}

// Whether `file`, resolved through every link and "..", is the page's drive
// or lies inside it: the program's other files (the packed drive, its
// programs) are no file of the user's.
bool isOnPageDrive(const fs::path& file) {
    std::error_code error;
    const fs::path drive = fs::canonical(host::web::kPageDrive, error);
    if (error) return false;
    return std::mismatch(drive.begin(), drive.end(), file.begin(), file.end()).first == drive.end();
}

// A web address in a new tab; a file of the drive in a new tab of its own.
int opener(const std::vector<std::string>& arguments, const fs::path& folder) {
    if (arguments.size() < 2) {
        say("Nothing to open");
        return 1;
    }
    const std::string& what = arguments[1];
    if (isWebAddress(what)) {
        page_open_url(what.c_str());
        return 0;
    }
    std::error_code error;
    const fs::path file = fs::canonical(inFolder(folder, what), error);
    if (!error && !isOnPageDrive(file)) {
        say(what + " is not on drive C:, and only files of the drive open in a browser");
        return 1;
    }
    if (!error && fs::is_regular_file(file, error)) {
        page_open_file(file.c_str());
        return 0;
    }
    say("Only files and web addresses open in a browser");
    return 1;
}

}  // namespace

void providePagePrograms() {
    static bool provided = false;
    if (provided) return;
    provided = true;
    std::error_code error;
    fs::create_directories(kPageProgramFolder, error);
    fs::create_directories(kPageHelperFolder, error);
    auto provide = [&](const fs::path& program) {
        if (host::replaceFile(program, "#!page\n")) fs::permissions(program, fs::perms::owner_all, error);
    };
    for (const char* name : kOpeners) provide(fs::path(kPageProgramFolder) / name);
    for (const char* name : {"pc", "pc1", "pc2"}) provide(fs::path(kPageHelperFolder) / name);
}

}  // namespace page

namespace command {

// Whatever exists and is not a host executable is taken for a DOS image; its content is not
// examined here.
ProgramKind programKind(const std::filesystem::path& hostPath) {
    switch (host::hostFileKind(hostPath)) {
        case host::HostFileKind::Missing: return ProgramKind::Missing;
        case host::HostFileKind::HostExecutable: return ProgramKind::HostExecutable;
        case host::HostFileKind::Other: break;
    }
    return ProgramKind::DosImage;
}

ProgramRun runHostProgram(const std::filesystem::path& executable, const std::vector<std::string>& arguments,
                          const std::map<std::string, std::string>&, const std::filesystem::path& folder) {
    ProgramRun run;
    if (arguments.empty() || executable.empty()) {
        run.startError = EINVAL;
        return run;
    }
    const std::string name = executable.filename().string();
    if (name == "pc") {
        run.exitStatus = page::speakerPlayer(arguments, folder);
    } else if (std::find(std::begin(page::kOpeners), std::end(page::kOpeners), name) != std::end(page::kOpeners)) {
        run.exitStatus = page::opener(arguments, folder);
    } else if (name == "pc1" || name == "pc2") {
        page::say("Switching the computer off is not available in a browser");
        run.exitStatus = 1;
    } else {
        page::say("Bad command or file name");
        run.exitStatus = 127;
    }
    return run;
}

}  // namespace command
