#pragma once
// The shell run to its end on the installed runtime: a failure the
// dispatcher did not catch still ends it properly, the files it left open
// keep their old content, and the host does its last work.
namespace host {
class Host;
}
namespace platform {
class Runtime;
}

namespace app {

// Returns the shell's exit status.
int runShellToEnd(int (*runShell)(), platform::Runtime& runtime, host::Host& theHost);

}  // namespace app
