// The page's program: no command line, config file, lock or outputs of its
// own; drive C: is the page's kept drive (filled from the packed demo drive
// on the first start), the host is the page, and commands run inside the
// program. Whatever escapes ends it with one line and exit status 1.
#include <filesystem>
#include <memory>
#include <string>

#include "app/boot.h"
#include "app/escaped_failure.h"
#include "app/program_files.h"
#include "commands/page_command.h"
#include "host/common/terminal_lines.h"
#include "host/web/page_drive.h"
#include "host/web/web_host.h"
#include "platform/dos_paths.h"
#include "startup/dispatcher.h"

namespace {

class PageBoot final : public app::BootSteps {
public:
    std::optional<int> beforeMachine(int, char**) override {
        host::web::fillEmptyDrive();
        return std::nullopt;
    }
    std::unique_ptr<host::Host> makeHost() override { return std::make_unique<host::web::WebHost>(); }
    machine::SoundBlasterSettings soundBlaster() const override { return {}; }
    bool attachHost(host::Host& theHost, machine::Machine& machine) override {
        try {
            theHost.attach(machine);
        } catch (const host::HostFailure& failure) {
            host::writeTerminalLine(failure.what());
            return false;
        }
        return true;
    }
    std::optional<platform::RuntimeOptions> runtimeOptions() override {
        // Without /proc the program's files are looked for in the working
        // directory; the page's programs run inside it, found by name.
        const app::ProgramFiles programFiles = app::findProgramFiles(std::filesystem::current_path());
        platform::RuntimeOptions options;
        options.bundledInterpreter = programFiles.commandInterpreter;
        options.helperFolder = programFiles.helperFolder;
        options.environmentDefaults = {{"COMSPEC", "C:\\COMMAND.COM"},
                                       {"BLASTER", machine::blasterValue(soundBlaster())}};
        options.programs = std::make_shared<page::InProgramCommands>();
        return options;
    }
    bool prepareRuntime(platform::Runtime& runtime, machine::Machine&) override {
        runtime.drives->mapDrive('C', host::web::kPageDrive);
        runtime.drives->setCurrentDrive('C');
        if (runtime.drives->changeDirectory("C:\\") == platform::PathError::None) return true;
        host::writeTerminalLine(std::string("the page's drive C: (") + host::web::kPageDrive + ") cannot be read");
        return false;
    }
    LinkEditor linkEditor() const override { return LinkEditor::On; }
    int afterRun(int status) override { return status; }
};

}  // namespace

int main(int argc, char** argv) {
    try {
        PageBoot steps;
        return BootMachine(argc, argv, RunShell, steps);
    } catch (...) {
        return ReportEscapedFailure();
    }
}
