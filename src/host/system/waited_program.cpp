// Programs run and waited for: the POSIX calls behind the DOS emulator's
// runs.
#include "host/system/waited_program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>

#include "host/system/end_signals.h"
#include "host/system/host_programs.h"
#include "host/system/tied_spawn.h"

namespace host {

namespace {

// From the request to end to the kill, as for a program the shell runs.
constexpr std::chrono::milliseconds kTerminationGrace{2000};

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

// Waits for the program, asking it to end once `longestRun` has passed and
// killing it kTerminationGrace later.
void waitWithLongestRun(pid_t pid, std::chrono::nanoseconds longestRun, int& waitStatus, bool& ended) {
    using Clock = std::chrono::steady_clock;
    constexpr int kLookMilliseconds = 20;
    const Clock::time_point start = Clock::now();
    const Clock::time_point askAt = longestRun > Clock::time_point::max() - start ? Clock::time_point::max()
                                                                                 : start + longestRun;
    bool asked = false, killed = false;
    for (;;) {
        const pid_t got = waitpid(pid, &waitStatus, WNOHANG);
        if (got == pid || (got < 0 && errno != EINTR)) return;
        const Clock::time_point now = Clock::now();
        if (!asked && now >= askAt) {
            asked = ended = true;
            kill(pid, SIGTERM);
        } else if (asked && !killed && now >= askAt + kTerminationGrace) {
            killed = true;
            kill(pid, SIGKILL);
        }
        poll(nullptr, 0, kLookMilliseconds);
    }
}

}  // namespace

int runAndWait(const WaitedRun& waited, int& status, bool& endedAfterLongestRun) {
    const std::filesystem::path& log = waited.log;
    const std::chrono::nanoseconds longestRun = waited.longestRun;
    int logFd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (logFd < 0) return errno;

    const ExecVectors exec(waited.launch.arguments, waited.launch.environment);

    // The signals are held back from the start until they can be passed on,
    // so that none slips in between.
    sigset_t endSignals;
    sigemptyset(&endSignals);
    for (int signal : EndSignals::kSignals) sigaddset(&endSignals, signal);
    sigset_t before;
    sigprocmask(SIG_BLOCK, &endSignals, &before);
    // The program ends with this one, however this one ends.
    TiedSpawn spawn;
    spawn.exec = &exec;
    spawn.outputDescriptor = logFd;
    spawn.workingDirectory = waited.launch.workingDirectory;
    spawn.deathSignal = SIGKILL;
    pid_t pid = -1;
    int error = spawnTied(spawn, pid);
    ::close(logFd);
    if (error != 0) {
        sigprocmask(SIG_SETMASK, &before, nullptr);
        return error;
    }
    SignalsPassedOn passedOn(pid);
    sigprocmask(SIG_SETMASK, &before, nullptr);

    int waitStatus = 0;
    if (longestRun == std::chrono::nanoseconds::max()) {
        while (waitpid(pid, &waitStatus, 0) < 0) {
            if (errno != EINTR) {
                status = 1;
                return 0;
            }
        }
    } else {
        waitWithLongestRun(pid, longestRun, waitStatus, endedAfterLongestRun);
    }
    status = WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus)
             : WIFSIGNALED(waitStatus) ? 128 + WTERMSIG(waitStatus)
                                        : 1;
    return 0;
}

}  // namespace host
