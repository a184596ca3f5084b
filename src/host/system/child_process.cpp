#include "host/system/child_process.h"

#include "host/system/tied_spawn.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace host {


ChildProcess::~ChildProcess() {
    if (pid_ > 0 && !ended_) {
        kill(-pid_, SIGKILL);
        int status = 0;
        while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
    }
    closePipe();
}

int ChildProcess::start(const ChildLaunch& launch) {
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) return errno;

    // Its own process group, so that terminate() reaches what it starts;
    // SIGHUP when the shell is gone, which the bundled interpreter passes on
    // to its group.
    const ExecVectors exec(launch.arguments, launch.environment);
    TiedSpawn spawn;
    spawn.exec = &exec;
    spawn.outputDescriptor = pipeFds[1];
    spawn.workingDirectory = launch.workingDirectory;
    spawn.ownGroup = true;
    spawn.deathSignal = SIGHUP;
    pid_t pid = -1;
    int error = spawnTied(spawn, pid);
    close(pipeFds[1]);
    if (error != 0) {
        close(pipeFds[0]);
        return error;
    }
    pid_ = pid;
    outputFd_ = pipeFds[0];
    ended_ = false;
    return 0;
}

bool ChildProcess::reapIfEnded() {
    if (ended_ || pid_ <= 0) return true;
    int status = 0;
    pid_t got = waitpid(pid_, &status, WNOHANG);
    if (got == pid_) exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : 1;
    if (got == pid_ || (got < 0 && errno == ECHILD)) ended_ = true;
    return ended_;
}

bool ChildProcess::readOutput(std::string& output, int timeoutMilliseconds) {
    killAfterGrace();
    // Reaped first: once the child has ended, everything it wrote is in the
    // pipe, so an empty pipe then means its output is complete.
    bool ended = reapIfEnded();
    if (outputFd_ < 0) {
        if (ended) return false;
        poll(nullptr, 0, timeoutMilliseconds);
        return true;
    }
    pollfd request{outputFd_, POLLIN, 0};
    int ready = poll(&request, 1, ended ? 0 : timeoutMilliseconds);
    if (ready > 0) {
        char buffer[4096];
        ssize_t got = read(outputFd_, buffer, sizeof buffer);
        if (got > 0) {
            output.append(buffer, static_cast<std::size_t>(got));
        } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
            closePipe();
        }
        return true;
    }
    if (ready < 0 && errno == EINTR) return true;
    if (ended) {
        closePipe();
        return false;
    }
    return true;
}

void ChildProcess::terminate() {
    if (pid_ <= 0 || ended_ || terminating_) return;
    terminating_ = true;
    terminatedAt_ = std::chrono::steady_clock::now();
    kill(-pid_, SIGTERM);
}

void ChildProcess::killAfterGrace() {
    if (!terminating_ || killed_ || std::chrono::steady_clock::now() - terminatedAt_ < kTerminationGrace) return;
    killed_ = true;
    kill(-pid_, SIGKILL);
}

void ChildProcess::endGroup() {
    if (!terminating_) return;
    // The group lives on in what the child started (a program its
    // interpreter ran) after the child itself has gone. Killed members
    // linger until whoever adopted them reaps them, which is not waited
    // for beyond a second grace.
    while (kill(-pid_, 0) == 0 && std::chrono::steady_clock::now() - terminatedAt_ < 2 * kTerminationGrace) {
        killAfterGrace();
        poll(nullptr, 0, 10);
    }
}

void ChildProcess::closePipe() {
    if (outputFd_ >= 0) close(outputFd_);
    outputFd_ = -1;
}

}  // namespace host
