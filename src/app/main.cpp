// The program's entry: the machine is switched on and the shell runs on it.
// Whatever escapes ends the program with one line and exit status 1.
#include "app/native_boot.h"
#include "app/escaped_failure.h"
#include "startup/dispatcher.h"

int main(int argc, char** argv) {
    try {
        app::NativeBoot steps;
        return steps.finish(BootMachine(argc, argv, RunShell, steps));
    } catch (...) {
        return ReportEscapedFailure();
    }
}
