#include "host/system/end_signals.h"

#include <signal.h>

#include "host/system/temporary_files.h"

namespace host {

namespace {

volatile std::sig_atomic_t noted = 0;
// The EndSignals alive, and the handlers the first of them found.
int holders = 0;
std::array<struct sigaction, EndSignals::kSignals.size()> saved{};

void endSignalArrived(int signal) {
    if (noted != 0) {
        // Asked twice: the program ends now, by the signal itself, and
        // leaves no temporary file behind.
        removeTemporariesNow();
        struct sigaction fallBack {};
        fallBack.sa_handler = SIG_DFL;
        sigemptyset(&fallBack.sa_mask);
        sigaction(signal, &fallBack, nullptr);
        raise(signal);
        return;
    }
    noted = signal;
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
    if (noted == 0) noted = signal;
}

}  // namespace host
