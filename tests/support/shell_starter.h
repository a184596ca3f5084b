#pragma once
// Starts the programs a test runs, from a helper process. On Linux a
// process's peak resident set includes the pages it was forked with, and
// the test program grows with every test (AddressSanitizer keeps freed
// memory aside): a program forked from it would report the test program's
// size instead of its own. The helper is forked once, at the first start,
// while the test program is still small, and forks the programs itself.
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace test {

struct ProgramExit {
    int status = -1;          // the exit status, or 128 + the signal
    long peakMemoryKb = 0;    // peak resident set
};

// Starts `arguments` (the program's path first) with exactly `environment`
// ("NAME=value" lines) in `folder`, standard error going to `errorFile`.
// Returns the process id; several programs may run at once.
pid_t startProgram(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
                   const std::filesystem::path& folder, const std::filesystem::path& errorFile);
// Waits for a program startProgram started.
ProgramExit waitForProgram(pid_t process);

}  // namespace test
