#include "host/system/tied_spawn.h"

#include <fcntl.h>
#include <signal.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace host {

namespace {

// The child tells the shell why it could not start, and ends.
[[noreturn]] void failInChild(int errorPipe, int error) {
    while (::write(errorPipe, &error, sizeof error) < 0 && errno == EINTR) {}
    ::_exit(127);
}

// In the child, between fork and exec: only calls that are safe there.
[[noreturn]] void startInChild(const TiedSpawn& spawn, const char* directory, pid_t parent, int errorPipe) {
    auto fail = [errorPipe](int error) { failInChild(errorPipe, error); };
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    for (int signal = 1; signal < NSIG; ++signal)
        if (signal != SIGKILL && signal != SIGSTOP) ::sigaction(signal, &byDefault, nullptr);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    if (spawn.ownGroup) ::setpgid(0, 0);
    if (spawn.deathSignal != 0) {
#ifdef __linux__
        if (::prctl(PR_SET_PDEATHSIG, spawn.deathSignal) != 0) fail(errno);
#endif
        // The shell may have gone before the request took hold.
        if (::getppid() != parent) ::_exit(128 + spawn.deathSignal);
    }
    const int input = ::open("/dev/null", O_RDONLY);
    if (input < 0) fail(errno);
    if (input != 0) {
        if (::dup2(input, 0) < 0) fail(errno);
        ::close(input);
    }
    if (spawn.outputDescriptor >= 0) {
        if (::dup2(spawn.outputDescriptor, 1) < 0 || ::dup2(spawn.outputDescriptor, 2) < 0) fail(errno);
    }
    if (directory && ::chdir(directory) != 0) fail(errno);
    ::execve(spawn.exec->program(), spawn.exec->argv(), spawn.exec->envp());
    failInChild(errorPipe, errno);
}

}  // namespace

int spawnTied(const TiedSpawn& spawn, pid_t& pid) {
    if (!spawn.exec || spawn.exec->empty()) return EINVAL;
    // Exec closes the pipe: nothing read from it means the program runs.
    int errorPipe[2];
    if (::pipe2(errorPipe, O_CLOEXEC) != 0) return errno;
    const std::string directory = spawn.workingDirectory.string();
    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    if (child < 0) {
        const int error = errno;
        ::close(errorPipe[0]);
        ::close(errorPipe[1]);
        return error;
    }
    if (child == 0) startInChild(spawn, directory.empty() ? nullptr : directory.c_str(), parent, errorPipe[1]);
    ::close(errorPipe[1]);
    // Also here, so that a signal to the group cannot come before the child
    // has made it.
    if (spawn.ownGroup) ::setpgid(child, child);
    int error = 0;
    ssize_t got = 0;
    while ((got = ::read(errorPipe[0], &error, sizeof error)) < 0 && errno == EINTR) {}
    ::close(errorPipe[0]);
    if (got > 0) {
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {}
        return error != 0 ? error : ECHILD;
    }
    pid = child;
    return 0;
}

}  // namespace host
