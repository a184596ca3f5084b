// BootMachine in a browser page: no command line, config file, lock or
// outputs of its own; drive C: is the page's kept drive (filled from the
// packed demo drive on the first start), the host is the page.
#include <filesystem>
#include <string>

#include "app/boot.h"
#include "app/program_files.h"
#include "app/shell_run.h"
#include "host/common/terminal_lines.h"
#include "host/web/page_drive.h"
#include "host/web/web_host.h"
#include "machine/machine.h"
#include "platform/dos_paths.h"
#include "platform/runtime.h"
#include "shared/link_editing.h"

int BootMachine(int, char**, int (*runShell)()) {
    host::web::fillEmptyDrive();
    host::web::WebHost theHost;
    const machine::SoundBlasterSettings card;
    machine::Machine machine(card);
    try {
        theHost.attach(machine);
    } catch (const host::HostFailure& failure) {
        host::writeTerminalLine(failure.what());
        return 2;
    }

    // Without /proc the program's files are looked for in the working
    // directory; the page's programs run inside it, found by name.
    const app::ProgramFiles programFiles = app::findProgramFiles(std::filesystem::current_path());
    platform::RuntimeOptions options;
    options.bundledInterpreter = programFiles.commandInterpreter;
    options.helperFolder = programFiles.helperFolder;
    options.environmentDefaults = {{"COMSPEC", "C:\\COMMAND.COM"}, {"BLASTER", machine::blasterValue(card)}};
    platform::Runtime runtime(machine, theHost, options);
    runtime.drives->mapDrive('C', host::web::kPageDrive);
    runtime.drives->setCurrentDrive('C');
    if (runtime.drives->changeDirectory("C:\\") != platform::PathError::None) {
        host::writeTerminalLine(std::string("the page's drive C: (") + host::web::kPageDrive + ") cannot be read");
        return 2;
    }
    platform::installRuntime(&runtime);
    struct Detach {
        ~Detach() { platform::installRuntime(nullptr); }
    } detach;
    LinkEditorSetting = LinkEditor::On;

    return app::runShellToEnd(runShell, runtime, theHost);
}
