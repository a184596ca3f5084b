/*
 * Classifies host files, searches folder lists for programs and prepares the vectors for starting
 * one. The findOnPath overloads narrow down to the last, which does the search: the first supplies
 * PATH, the second a test that accepts no further files. hostEnvironment gives a map that
 * ExecVectors can turn back into "NAME=value" strings, and its pointers hold just as long as the
 * object lives.
 */
#include "host/system/host_programs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

extern char** environ;

namespace host {

namespace {

// Up to `count` bytes from the start of a plain file; nothing for anything
// else (a FIFO or a device is not waited on) or a failed read.
std::optional<std::string> firstBytes(const std::filesystem::path& path, std::size_t count) {
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) return std::nullopt;
    struct stat info {};
    std::string bytes(count, '\0');
    // Stays -1 when the file is not regular, so that case leaves through the same check as a
    // failed read.
    ssize_t got = -1;
    if (::fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode)) {
        do got = ::pread(descriptor, bytes.data(), count, 0);
        while (got < 0 && errno == EINTR);
    }
    ::close(descriptor);
    if (got < 0) return std::nullopt;
    // A file shorter than `count` gives a shorter string: an empty one yields "", which
    // hostFileKind calls Other.
    bytes.resize(static_cast<std::size_t>(got));
    return bytes;
}

}  // namespace

HostFileKind hostFileKind(const std::filesystem::path& hostPath) {
    std::error_code error;
    // A folder, a device or a link that leads nowhere counts as Missing too, as does a file that
    // cannot be read.
    if (!std::filesystem::is_regular_file(hostPath, error)) return HostFileKind::Missing;
    const std::optional<std::string> magic = firstBytes(hostPath, 4);
    if (!magic) return HostFileKind::Missing;
    // The literal is in two pieces because E is a hex digit and would otherwise be taken into the
    // \x escape.
    if (*magic == std::string_view("\x7f" "ELF", 4)) return HostFileKind::HostExecutable;
    if (magic->starts_with("#!")) return HostFileKind::HostExecutable;
    return HostFileKind::Other;
}

std::filesystem::path findOnPath(const std::string& programName) {
    const char* path = std::getenv("PATH");
    return path ? findOnPath(programName, path) : std::filesystem::path();
}

std::filesystem::path findOnPath(const std::string& programName, const std::string& folders) {
    return findOnPath(programName, folders, [](const std::filesystem::path&) { return false; });
}

std::filesystem::path findOnPath(const std::string& programName, const std::string& folders,
                                 const std::function<bool(const std::filesystem::path&)>& alsoProgram) {
    if (programName.empty() || programName.find('/') != std::string::npos) return {};
    std::size_t begin = 0;
    // The bound includes size() so that the last folder is handled like the others. For "/bin:",
    // begin goes 0, 5, 6: the round at 5 finds an empty folder and skips it, and 6 ends the loop.
    while (begin <= folders.size()) {
        std::size_t end = folders.find(':', begin);
        if (end == std::string::npos) end = folders.size();
        std::string folder = folders.substr(begin, end - begin);
        begin = end + 1;
        if (folder.empty()) continue;
        std::filesystem::path candidate = std::filesystem::path(folder) / programName;
        struct stat info {};
        if (stat(candidate.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
        if (access(candidate.c_str(), X_OK) == 0 || alsoProgram(candidate)) return candidate;
    }
    return {};
}

std::map<std::string, std::string> hostEnvironment() {
    std::map<std::string, std::string> environment;
    for (char** entry = environ; entry && *entry; ++entry) {
        const char* equals = std::strchr(*entry, '=');
        if (!equals || equals == *entry) continue;
        // emplace keeps the first entry when a name occurs twice.
        environment.emplace(std::string(*entry, static_cast<std::size_t>(equals - *entry)), std::string(equals + 1));
    }
    return environment;
}

ExecVectors::ExecVectors(std::vector<std::string> arguments, const std::map<std::string, std::string>& environment)
    : arguments_(std::move(arguments)) {
    entries_.reserve(environment.size());
    // All strings must be in place before the loops below take pointers to them: a vector that
    // grew later would move them and leave the pointers dangling. Copying is deleted for the same
    // reason, as a copy would point into the original.
    for (const auto& [name, value] : environment) entries_.push_back(name + "=" + value);
    for (std::string& argument : arguments_) argv_.push_back(argument.data());
    argv_.push_back(nullptr);
    for (std::string& entry : entries_) envp_.push_back(entry.data());
    envp_.push_back(nullptr);
}

}  // namespace host
