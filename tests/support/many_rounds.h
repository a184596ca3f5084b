#pragma once
// Ten thousand changes of screen leave nothing behind: the real binary runs
// two scripts of the same length, one that changes screen in every round
// and one that does so in the first few rounds and then only idles with as
// many actions. Nothing may pile up on the stack or the heap, so both end
// with the same peak memory. The two runs go on at once.
//
// Virtual time costs real time: the shell's loops poll without pause and
// the platform lets them sleep only after a run of unchanged answers, so
// every script action and every clock tick costs a few dozen passes. The
// rounds therefore wait only as long as the shell needs to see an action,
// far less than a tick.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/run_shell.h"

namespace test {

constexpr int kManyRounds = 10000;
constexpr int kFewRounds = 100;
// Peak memory the long run may take beyond the short one.
constexpr long kRoundsMemorySlackKb = 2048;

// A click as short as the shell can still see it: five actions, like the
// script's `click`, which holds the button down for a tenth of a second.
std::string quickClick(int x, int y);
// A key and the moment the shell needs to act on it.
std::string quickKey(const std::string& name);

struct RoundsScript {
    std::string before;  // up to the first round: the start-up
    // The actions of round `round` (0 to kManyRounds - 1): a change of
    // screen and back when `changesScreen`, else as many actions that
    // change nothing.
    std::function<std::string(int round, bool changesScreen)> round;
    std::string after;  // after the last round: a screenshot, say
};

struct RoundsRuns {
    ShellRun few;   // kFewRounds rounds change screen
    ShellRun many;  // all kManyRounds do
};

// Runs both scripts, the long one on `drive` and the short one on a copy.
// AddressSanitizer keeps no freed blocks and no allocation stacks aside in
// these runs and checks no leaks, so their peak memory is the program's own.
RoundsRuns runManyRounds(const std::filesystem::path& drive, const RoundsScript& script,
                         const std::vector<std::string>& extraArgs = {});

// Both runs ended normally and the long one took no more memory than the
// slack allows.
::testing::AssertionResult leftNoTrace(const RoundsRuns& runs);

}  // namespace test
