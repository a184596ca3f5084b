#include "host_program.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace command {

namespace fs = std::filesystem;

ProgramKind programKind(const fs::path& hostPath) {
    std::error_code error;
    if (!fs::is_regular_file(hostPath, error)) return ProgramKind::Missing;
    std::ifstream in(hostPath, std::ios::binary);
    if (!in) return ProgramKind::Missing;
    char magic[4] = {};
    in.read(magic, sizeof magic);
    std::streamsize got = in.gcount();
    if (got == 4 && std::memcmp(magic, "\x7f" "ELF", 4) == 0) return ProgramKind::HostExecutable;
    if (got >= 2 && magic[0] == '#' && magic[1] == '!') return ProgramKind::HostExecutable;
    return ProgramKind::DosImage;
}

fs::path findOnHostPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    if (!path || name.empty() || name.find('/') != std::string::npos) return {};
    std::string folders = path;
    std::size_t begin = 0;
    while (begin <= folders.size()) {
        std::size_t end = folders.find(':', begin);
        if (end == std::string::npos) end = folders.size();
        std::string folder = folders.substr(begin, end - begin);
        begin = end + 1;
        if (folder.empty()) continue;
        fs::path candidate = fs::path(folder) / name;
        struct stat info {};
        if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

ProgramRun runHostProgram(const std::vector<std::string>& arguments,
                          const std::map<std::string, std::string>& environment, const fs::path& directory) {
    ProgramRun run;
    if (arguments.empty()) {
        run.startError = EINVAL;
        return run;
    }
    std::vector<std::string> argumentCopies = arguments;
    std::vector<char*> argv;
    for (std::string& argument : argumentCopies) argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<std::string> entries;
    for (const auto& [name, value] : environment) entries.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (std::string& entry : entries) envp.push_back(entry.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    std::string folder = directory.string();
    if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    pid_t pid = -1;
    run.startError = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (run.startError != 0) return run;

    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            run.exitStatus = 1;
            return run;
        }
    }
    run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : 1;
    return run;
}

}  // namespace command
