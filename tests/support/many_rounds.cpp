#include "support/many_rounds.h"

#include <map>
#include <sstream>

#include "support/temp_folder.h"

namespace test {

namespace {

// Far more than the shell takes to react to an action, far less than a tick.
constexpr const char* kReactionWait = "wait 0.01\n";

std::string roundsScript(const RoundsScript& script, int changingRounds) {
    std::ostringstream text;
    text << script.before;
    for (int round = 0; round < kManyRounds; ++round) text << script.round(round, round < changingRounds);
    text << script.after;
    return text.str();
}

}  // namespace

std::string quickClick(int x, int y) {
    return "move " + std::to_string(x) + " " + std::to_string(y) + "\ndown\n" + kReactionWait + "up\n" + kReactionWait;
}

std::string quickKey(const std::string& name) { return "key " + name + "\n" + kReactionWait; }

RoundsRuns runManyRounds(const std::filesystem::path& drive, const RoundsScript& script,
                         const std::vector<std::string>& extraArgs) {
    // No stack traces are kept for allocations either: their store only
    // grows, by a little for every new path through the code.
    const std::map<std::string, std::string> environment = {
        {"ASAN_OPTIONS",
         "quarantine_size_mb=0:thread_local_quarantine_size_kb=0:detect_leaks=0:malloc_context_size=0"}};
    // The short run has a copy of the drive, should a round write to it;
    // the long one leaves its traces on `drive` itself.
    const std::filesystem::path fewDrive = makeMemoryFolder("rounds-drive");
    std::filesystem::copy(drive, fewDrive,
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::copy_symlinks);
    const StartedShell few = startShell(fewDrive, roundsScript(script, kFewRounds), extraArgs, environment);
    const StartedShell many = startShell(drive, roundsScript(script, kManyRounds), extraArgs, environment);
    RoundsRuns runs;
    runs.few = finishShell(few);
    runs.many = finishShell(many);
    std::error_code ignored;
    std::filesystem::remove_all(fewDrive, ignored);
    return runs;
}

::testing::AssertionResult leftNoTrace(const RoundsRuns& runs) {
    for (const ShellRun* run : {&runs.few, &runs.many}) {
        if (run->exitStatus != 0)
            return ::testing::AssertionFailure() << "a run ended with " << run->exitStatus << ": " << run->standardError;
    }
    const long extraKb = runs.many.peakMemoryKb - runs.few.peakMemoryKb;
    if (extraKb >= kRoundsMemorySlackKb)
        return ::testing::AssertionFailure() << "peak memory " << runs.few.peakMemoryKb << " kB after " << kFewRounds
                                             << " rounds, " << runs.many.peakMemoryKb << " kB after " << kManyRounds;
    return ::testing::AssertionSuccess() << runs.few.peakMemoryKb << " kB, then " << runs.many.peakMemoryKb << " kB";
}

}  // namespace test
