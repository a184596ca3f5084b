/*
 * Sorts files into program kinds and runs host programs as child processes, waiting for each one,
 * with start failures kept apart from exit statuses.
 */
#include "host_program.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "host/system/host_programs.h"

namespace command {

namespace fs = std::filesystem;

ProgramKind programKind(const fs::path& hostPath) {
    switch (host::hostFileKind(hostPath)) {
        case host::HostFileKind::Missing: return ProgramKind::Missing;
        case host::HostFileKind::HostExecutable: return ProgramKind::HostExecutable;
        case host::HostFileKind::Other: break;
    }
    return ProgramKind::DosImage;
}

ProgramRun runHostProgram(const fs::path& executable, const std::vector<std::string>& arguments,
                          const std::map<std::string, std::string>& environment, const fs::path& directory) {
    ProgramRun run;
    // An empty argument list has no name to start the program as, so it is reported like a failed
    // start.
    if (arguments.empty() || executable.empty()) {
        run.startError = EINVAL;
        return run;
    }
    const host::ExecVectors exec(arguments, environment);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    std::string folder = directory.string();
    // The folder changes in the child alone; this process keeps its own current directory.
    if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    pid_t pid = -1;
    // posix_spawn returns its error number directly, and pid is meaningful only when that is 0.
    run.startError = posix_spawn(&pid, executable.c_str(), &actions, nullptr, exec.argv(), exec.envp());
    posix_spawn_file_actions_destroy(&actions);
    if (run.startError != 0) return run;

    int status = 0;
    // A signal can interrupt the wait while the child still runs, so EINTR means wait again.
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            run.exitStatus = 1;
            return run;
        }
    }
    // An exit with 3 gives 3; a death by signal 9 gives 137.
    run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : 1;
    return run;
}

}  // namespace command
