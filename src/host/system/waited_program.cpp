// Programs run and waited for, and private folders: the POSIX calls behind
// the DOS emulator's runs.
#include "host/system/waited_program.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <csignal>

#include "host/common/end_signals.h"
#include "host/system/host_programs.h"

namespace host {

namespace {

// While the program runs, the signals that end a program (Ctrl+C in a terminal,
// SIGTERM, a closed terminal) are passed on to it, and the side that
// waits lives on to tidy up once the program has ended: the
// same signals end a shell or an interpreter the same way whatever it waits
// for, and the program's status then tells of the signal. The signal is noted
// as one that ends the program (host::endSignal). SIGQUIT is ignored
// meanwhile, as system() does. The program itself starts with every signal at
// its default.
class SignalsPassedOn {
public:
    explicit SignalsPassedOn(pid_t program) {
        target = program;
        struct sigaction passOn {};
        passOn.sa_handler = passSignalOn;
        sigemptyset(&passOn.sa_mask);
        for (std::size_t i = 0; i < kPassed.size(); ++i) sigaction(kPassed[i], &passOn, &saved_[i]);
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGQUIT, &ignore, &savedQuit_);
    }
    ~SignalsPassedOn() {
        for (std::size_t i = 0; i < kPassed.size(); ++i) sigaction(kPassed[i], &saved_[i], nullptr);
        sigaction(SIGQUIT, &savedQuit_, nullptr);
        target = 0;
    }
    SignalsPassedOn(const SignalsPassedOn&) = delete;
    SignalsPassedOn& operator=(const SignalsPassedOn&) = delete;

private:
    static constexpr std::array<int, 3> kPassed = EndSignals::kSignals;
    static inline volatile std::sig_atomic_t target = 0;

    static void passSignalOn(int signal) {
        noteEndSignal(signal);
        if (target > 0) kill(static_cast<pid_t>(target), signal);
    }

    std::array<struct sigaction, kPassed.size()> saved_{};
    struct sigaction savedQuit_ {};
};

}  // namespace

int runAndWait(const ChildLaunch& launch, const std::filesystem::path& log, int& status) {
    const std::string directory = launch.workingDirectory.string();
    const ExecVectors exec(launch.arguments, launch.environment);
    if (exec.empty()) return EINVAL;
    int logFd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (logFd < 0) return errno;

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, logFd, 1);
    posix_spawn_file_actions_adddup2(&actions, logFd, 2);
    posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
    // Nothing the starting program blocked or ignored is inherited.
    sigset_t allSignals;
    sigset_t noSignals;
    sigfillset(&allSignals);
    sigemptyset(&noSignals);
    posix_spawnattr_setsigdefault(&attributes, &allSignals);
    posix_spawnattr_setsigmask(&attributes, &noSignals);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);


    // The signals are held back from the start until they can be passed on,
    // so that none slips in between.
    sigset_t endSignals;
    sigemptyset(&endSignals);
    for (int signal : EndSignals::kSignals) sigaddset(&endSignals, signal);
    sigset_t before;
    sigprocmask(SIG_BLOCK, &endSignals, &before);
    pid_t pid = -1;
    int error = posix_spawn(&pid, exec.program(), &actions, &attributes, exec.argv(), exec.envp());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(logFd);
    if (error != 0) {
        sigprocmask(SIG_SETMASK, &before, nullptr);
        return error;
    }
    SignalsPassedOn passedOn(pid);
    sigprocmask(SIG_SETMASK, &before, nullptr);

    int waitStatus = 0;
    while (waitpid(pid, &waitStatus, 0) < 0) {
        if (errno != EINTR) {
            status = 1;
            return 0;
        }
    }
    status = WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus)
             : WIFSIGNALED(waitStatus) ? 128 + WTERMSIG(waitStatus)
                                        : 1;
    return 0;
}

std::filesystem::path makePrivateFolder(const std::filesystem::path& parent, const std::string& prefix, int& error) {
    std::string pattern = (parent / (prefix + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data())) {
        error = errno;
        return {};
    }
    return pattern;
}

}  // namespace host
