/*
 * Tells what kind of file a host path holds, searches PATH for programs, and converts the
 * environment between two forms. hostEnvironment splits the entries of environ into a map, and
 * ExecVectors joins such a map back into strings with the pointer arrays exec needs.
 */
#include "host/system/host_programs.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "host/common/file_bytes.h"

extern char** environ;

namespace host {

HostFileKind hostFileKind(const std::filesystem::path& hostPath) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(hostPath, error)) return HostFileKind::Missing;
    const std::optional<std::string> magic = readFileBytes(hostPath, 4);
    if (!magic) return HostFileKind::Missing;
    // The literal is split because the E would otherwise be read as another digit of the hex
    // escape.
    if (*magic == std::string_view("\x7f" "ELF", 4)) return HostFileKind::HostExecutable;
    if (magic->starts_with("#!")) return HostFileKind::HostExecutable;
    return HostFileKind::Other;
}

std::filesystem::path findOnPath(const std::string& programName) {
    const char* path = std::getenv("PATH");
    return path ? findOnPath(programName, path) : std::filesystem::path();
}

std::filesystem::path findOnPath(const std::string& programName, const std::string& folders) {
    if (programName.empty() || programName.find('/') != std::string::npos) return {};
    std::size_t begin = 0;
    // For "/usr/bin:/bin" the rounds take 0 to 8 and 9 to 13; begin then becomes 14, past the size
    // of 13, and the loop ends.
    while (begin <= folders.size()) {
        std::size_t end = folders.find(':', begin);
        if (end == std::string::npos) end = folders.size();
        std::string folder = folders.substr(begin, end - begin);
        begin = end + 1;
        if (folder.empty()) continue;
        std::filesystem::path candidate = std::filesystem::path(folder) / programName;
        struct stat info {};
        // Folders usually carry the execute bit too, so access alone would accept one.
        if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

std::map<std::string, std::string> hostEnvironment() {
    std::map<std::string, std::string> environment;
    for (char** entry = environ; entry && *entry; ++entry) {
        const char* equals = std::strchr(*entry, '=');
        if (!equals || equals == *entry) continue;
        // The name ends at the first '=', so "A=b=c" gives "A" and "b=c"; of two entries with one
        // name, emplace keeps the first.
        environment.emplace(std::string(*entry, static_cast<std::size_t>(equals - *entry)), std::string(equals + 1));
    }
    return environment;
}

ExecVectors::ExecVectors(std::vector<std::string> arguments, const std::map<std::string, std::string>& environment)
    : arguments_(std::move(arguments)) {
    entries_.reserve(environment.size());
    for (const auto& [name, value] : environment) entries_.push_back(name + "=" + value);
    for (std::string& argument : arguments_) argv_.push_back(argument.data());
    argv_.push_back(nullptr);
    // Pointers are taken only once entries_ is complete: growing it afterwards could move the
    // strings and leave envp_ dangling. Copying is deleted for a like reason, as the copied
    // pointers would still lead to the old object's strings.
    for (std::string& entry : entries_) envp_.push_back(entry.data());
    envp_.push_back(nullptr);
}

}  // namespace host
