#pragma once
// Switches the machine on: the host-specific steps read what the run is to
// be and make the host (a window, headless with a script, a page), the
// emulated PC and the platform are made on it, the shell runs and
// everything shuts down, also when something escapes the shell (one line on
// standard error). Returns the exit status: 0 normal end, 1 after a fatal
// failure, 2 for a bad command line or script.
#include <memory>
#include <optional>

#include "machine/machine.h"
#include "platform/runtime.h"
#include "shared/link_editing.h"

namespace host {
class Host;
}

namespace app {

// What one kind of program does to boot; BootMachine calls the steps in
// this order and stops at the first that says the run cannot go on (each
// says why on the terminal itself).
class BootSteps {
public:
    virtual ~BootSteps() = default;
    // What the run is to be, and what is done instead of a run (--help, a
    // drive task): the exit status when the program ends here.
    virtual std::optional<int> beforeMachine(int argc, char** argv) = 0;
    // The host, not yet attached; null when it cannot be had.
    virtual std::unique_ptr<host::Host> makeHost() = 0;
    virtual machine::SoundBlasterSettings soundBlaster() const = 0;
    // Opens the window, the sound device, the captures.
    virtual bool attachHost(host::Host& theHost, machine::Machine& machine) = 0;
    // The drives taken, and the platform's options with the program runner
    // this host runs programs with.
    virtual std::optional<platform::RuntimeOptions> runtimeOptions() = 0;
    // The drives mapped and the outputs opened on the new runtime.
    virtual bool prepareRuntime(platform::Runtime& runtime, machine::Machine& machine) = 0;
    virtual LinkEditor linkEditor() const = 0;
    // After the shell ended with `status`: the run's exit status, once the
    // host's outputs are written.
    virtual int afterRun(int status) = 0;
};

}  // namespace app

int BootMachine(int argc, char** argv, int (*runShell)(), app::BootSteps& steps);
