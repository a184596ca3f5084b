#include "app/shell_run.h"

#include "app/escaped_failure.h"
#include "host/host.h"
#include "platform/file_table.h"
#include "platform/runtime.h"

namespace app {

int runShellToEnd(int (*runShell)(), platform::Runtime& runtime, host::Host& theHost) {
    int status = 1;
    try {
        status = runShell();
    } catch (...) {
        status = ReportEscapedFailure();
    }
    // What the shell did not close itself is incomplete: its file keeps
    // its old content.
    runtime.files->discardAll();
    theHost.programEnding(status);
    return status;
}

}  // namespace app
