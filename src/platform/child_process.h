#pragma once
// A program run in front of the shell: standard input empty, standard output
// and error into one pipe that the shell reads. Internal to platform/.
#include <sys/types.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/host_programs.h"

namespace platform {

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

    // Asks the child and what it started to end (SIGTERM to its group).
    void terminate();

private:
    void closePipe();
    bool reapIfEnded();

    pid_t pid_ = -1;
    int outputFd_ = -1;
    bool ended_ = false;
};

// The environment of this process as a map.
std::map<std::string, std::string> hostEnvironment();

}  // namespace platform
