#pragma once
// SIGINT, SIGTERM and SIGHUP end the program the way closing its window
// does: the host that catches them asks the machine to quit, the shell ends
// at its next step (a program running in front of it is ended first),
// temporary folders go, files are closed, and the program exits with the
// signal's status, 128 + its number. A second such signal before the first
// has ended the program ends it at once, as the signal would have, unless it
// is the same signal within a second of the first: that one is the same
// request sent twice (to the process and then to its group) and is let be.
#include <array>
#include <csignal>

namespace host {

// The signals, caught while an EndSignals lives (one host, or two whose
// lives overlap); the handlers that were there before come back when the
// last one goes. Each new one starts with no signal noted.
class EndSignals {
public:
    static constexpr std::array<int, 3> kSignals{SIGINT, SIGTERM, SIGHUP};

    EndSignals();
    ~EndSignals();
    EndSignals(const EndSignals&) = delete;
    EndSignals& operator=(const EndSignals&) = delete;
};

// The signal that asked the program to end, 0 while none did.
int endSignal();
// Notes that `signal` asked the program to end; safe inside a signal handler.
void noteEndSignal(int signal);

}  // namespace host
