// The program's entry: the machine is switched on and the shell runs on it.
// Whatever escapes ends the program with one line and exit status 1.
#include "app/boot.h"
#include "app/escaped_failure.h"
#include "startup/dispatcher.h"
#ifdef __EMSCRIPTEN__
#include "host/web/page_drive.h"
#endif

int main(int argc, char** argv) {
    try {
#ifdef __EMSCRIPTEN__
        host::web::fillEmptyDrive();
#endif
        return BootMachine(argc, argv, RunShell);
    } catch (...) {
        return ReportEscapedFailure();
    }
}
