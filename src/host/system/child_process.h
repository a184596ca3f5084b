#pragma once
// A program run in front of the shell: standard input empty, standard output
// and error into one pipe that the shell reads. Internal to platform/.
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "host/system/host_programs.h"

namespace host {

struct ChildLaunch {
    std::vector<std::string> arguments;  // arguments[0] is the program's host path
    std::map<std::string, std::string> environment;
    std::filesystem::path workingDirectory;
};

class ChildProcess {
public:
    ChildProcess() = default;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    // A child still running is terminated and reaped.
    ~ChildProcess();

    // 0 when the program runs, else the errno of the failed start (ENOMEM
    // and EAGAIN when memory or processes ran out).
    int start(const ChildLaunch& launch);

    // Waits up to `timeoutMilliseconds` for output and appends what came.
    // False once the child has ended and everything it wrote was read; a
    // grandchild that keeps the pipe open does not hold the shell.
    bool readOutput(std::string& output, int timeoutMilliseconds);

    // Asks the child and what it started to end (SIGTERM to its group);
    // what is still there after kTerminationGrace is killed (SIGKILL).
    void terminate();
    // After terminate(), once the child has ended: waits until nothing of
    // its group is left, killing what remains after the grace.
    void endGroup();

    // The exit status once the child has ended and was reaped: its own, or
    // 128 + the signal that ended it; -1 before.
    int exitStatus() const { return exitStatus_; }

    static constexpr std::chrono::milliseconds kTerminationGrace{2000};

private:
    void closePipe();
    bool reapIfEnded();
    // Kills the group once the grace after terminate() has run out.
    void killAfterGrace();

    pid_t pid_ = -1;
    int outputFd_ = -1;
    bool ended_ = false;
    bool terminating_ = false;
    bool killed_ = false;
    int exitStatus_ = -1;
    std::chrono::steady_clock::time_point terminatedAt_{};
};

}  // namespace host
