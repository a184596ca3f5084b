// The end signals: the first asks for the orderly end; the same signal again
// within a second is the same request; a later one, or another end signal,
// ends the program at once with that signal.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "host/system/end_signals.h"

namespace {

struct SecondSignal {
    const char* name;
    int first;
    int second;
    std::chrono::milliseconds after;
    bool endsAtOnce;
};

// Each case runs in a child of its own: an end at once kills it by the signal,
// a repeat leaves it to exit on its own with status 0.
void sendTwice(const SecondSignal& c) {
    const host::EndSignals caught;
    raise(c.first);
    if (host::endSignal() != c.first) std::_Exit(3);
    std::this_thread::sleep_for(c.after);
    raise(c.second);
    std::_Exit(host::endSignal() == c.first ? 0 : 4);
}

TEST(EndSignals, ASecondSignalEndsAtOnceUnlessItRepeatsTheFirstSoon) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const SecondSignal cases[] = {
        {"the same signal microseconds later", SIGTERM, SIGTERM, std::chrono::milliseconds(0), false},
        {"the same signal half a second later", SIGINT, SIGINT, std::chrono::milliseconds(500), false},
        {"the same signal over a second later", SIGTERM, SIGTERM, std::chrono::milliseconds(1100), true},
        {"another end signal at once", SIGTERM, SIGINT, std::chrono::milliseconds(0), true},
        {"a hangup after an interrupt", SIGINT, SIGHUP, std::chrono::milliseconds(0), true},
    };
    for (const SecondSignal& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.endsAtOnce)
            EXPECT_EXIT(sendTwice(c), ::testing::KilledBySignal(c.second), "");
        else
            EXPECT_EXIT(sendTwice(c), ::testing::ExitedWithCode(0), "");
    }
}

}  // namespace
