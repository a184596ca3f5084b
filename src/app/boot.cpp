/*
 * Host, machine and runtime are locals built in that order, so an early return or an exception
 * destroys what exists so far in reverse. The runtime is installed after prepareRuntime has
 * accepted it.
 */
#include "app/boot.h"

#include "app/shell_run.h"
#include "host/host.h"

int BootMachine(int argc, char** argv, int (*runShell)(), app::BootSteps& steps) {
    if (const std::optional<int> status = steps.beforeMachine(argc, argv)) return *status;
    std::unique_ptr<host::Host> theHost = steps.makeHost();
    if (!theHost) return 2;
    machine::Machine machine(steps.soundBlaster());
    if (!steps.attachHost(*theHost, machine)) return 2;
    std::optional<platform::RuntimeOptions> options = steps.runtimeOptions();
    if (!options) return 2;
    platform::Runtime runtime(machine, *theHost, std::move(*options));
    if (!steps.prepareRuntime(runtime, machine)) return 2;
    platform::installRuntime(&runtime);
    // The machine leaves the runtime and the port log however this ends.
    struct Detach {
        // Declared after the runtime, so its destructor runs first: the installed pointer is
        // cleared while runtime and machine still exist.
        machine::Machine& machine;
        ~Detach() {
            machine.io.attachLog(nullptr);
            platform::installRuntime(nullptr);
        }
    } detach{machine};
    LinkEditorSetting = steps.linkEditor();
    return steps.afterRun(app::runShellToEnd(runShell, runtime, *theHost));
}
