#include "host/system/host_programs.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>

namespace host {

HostFileKind hostFileKind(const std::filesystem::path& hostPath) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(hostPath, error)) return HostFileKind::Missing;
    std::ifstream in(hostPath, std::ios::binary);
    if (!in) return HostFileKind::Missing;
    char magic[4] = {};
    in.read(magic, sizeof magic);
    std::streamsize got = in.gcount();
    if (got == 4 && std::memcmp(magic, "\x7f" "ELF", 4) == 0) return HostFileKind::HostExecutable;
    if (got >= 2 && magic[0] == '#' && magic[1] == '!') return HostFileKind::HostExecutable;
    return HostFileKind::Other;
}

std::filesystem::path findOnPath(const std::string& programName) {
    const char* path = std::getenv("PATH");
    return path ? findOnPath(programName, path) : std::filesystem::path();
}

std::filesystem::path findOnPath(const std::string& programName, const std::string& folders) {
    if (programName.empty() || programName.find('/') != std::string::npos) return {};
    std::size_t begin = 0;
    while (begin <= folders.size()) {
        std::size_t end = folders.find(':', begin);
        if (end == std::string::npos) end = folders.size();
        std::string folder = folders.substr(begin, end - begin);
        begin = end + 1;
        if (folder.empty()) continue;
        std::filesystem::path candidate = std::filesystem::path(folder) / programName;
        struct stat info {};
        if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

ExecVectors::ExecVectors(std::vector<std::string> arguments, const std::map<std::string, std::string>& environment)
    : arguments_(std::move(arguments)) {
    entries_.reserve(environment.size());
    for (const auto& [name, value] : environment) entries_.push_back(name + "=" + value);
    for (std::string& argument : arguments_) argv_.push_back(argument.data());
    argv_.push_back(nullptr);
    for (std::string& entry : entries_) envp_.push_back(entry.data());
    envp_.push_back(nullptr);
}

}  // namespace host
