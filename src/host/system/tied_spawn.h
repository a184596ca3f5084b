#pragma once
// Starts a program that does not outlive the shell: the kernel sends it a
// signal when the shell ends, however it ends (kill -9 included).
#include <sys/types.h>

#include <filesystem>

#include "host/system/host_programs.h"

namespace host {

struct TiedSpawn {
    const ExecVectors* exec = nullptr;
    // Standard output and error; standard input is always empty.
    int outputDescriptor = -1;
    std::filesystem::path workingDirectory;  // empty: the shell's
    // Its own process group, so that a signal to the group reaches what it
    // starts.
    bool ownGroup = false;
    // What the program gets when the shell is gone.
    int deathSignal = 0;
};

// 0 with `pid` set, or the errno of the failed start (ENOMEM and EAGAIN
// when memory or processes ran out). The program starts with every signal
// at its default and none blocked.
int spawnTied(const TiedSpawn& spawn, pid_t& pid);

}  // namespace host
