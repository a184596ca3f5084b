#include "host/system/end_signals.h"

#include <signal.h>
#include <time.h>

#include <atomic>
#include <cstdint>

#include "host/system/temporary_files.h"

namespace host {

namespace {

volatile std::sig_atomic_t noted = 0;
// When the noted signal came, in nanoseconds of the monotonic clock.
std::atomic<std::int64_t> notedAt{0};
static_assert(std::atomic<std::int64_t>::is_always_lock_free, "read and written inside a signal handler");
// The EndSignals alive, and the handlers the first of them found.
int holders = 0;
std::array<struct sigaction, EndSignals::kSignals.size()> saved{};

// clock_gettime is safe inside a signal handler.
std::int64_t monotonicNow() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// The same signal again this soon is the same request sent twice: `timeout`
// and supervisors signal the process and then its group, microseconds apart.
constexpr std::int64_t kRepeatWindowNanoseconds = 1'000'000'000;

bool repeatsTheRequest(int signal) {
    return signal == noted && monotonicNow() - notedAt.load() < kRepeatWindowNanoseconds;
}

void note(int signal) {
    notedAt.store(monotonicNow());
    noted = signal;
}

void endSignalArrived(int signal) {
    if (noted != 0) {
        if (repeatsTheRequest(signal)) return;
        // Asked again: the program ends now, by the signal itself, and
        // leaves no temporary file behind.
        removeTemporariesNow();
        struct sigaction fallBack {};
        fallBack.sa_handler = SIG_DFL;
        sigemptyset(&fallBack.sa_mask);
        sigaction(signal, &fallBack, nullptr);
        raise(signal);
        return;
    }
    note(signal);
}

}  // namespace

EndSignals::EndSignals() {
    noted = 0;
    if (holders++ > 0) return;
    struct sigaction caught {};
    caught.sa_handler = endSignalArrived;
    sigemptyset(&caught.sa_mask);
    // No SA_RESTART: a wait in a system call ends, so the signal is seen soon.
    caught.sa_flags = 0;
    for (std::size_t i = 0; i < kSignals.size(); ++i) sigaction(kSignals[i], &caught, &saved[i]);
}

EndSignals::~EndSignals() {
    if (--holders > 0) return;
    for (std::size_t i = 0; i < kSignals.size(); ++i) sigaction(kSignals[i], &saved[i], nullptr);
}

int endSignal() { return noted; }

void noteEndSignal(int signal) {
    if (noted == 0) note(signal);
}

}  // namespace host
