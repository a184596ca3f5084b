#pragma once
// The program's boot on Linux: the command line and the config file read,
// the drive tasks done, a window or the headless host with its script, the
// user's drive taken and locked, the port log and the text output, and
// programs run as host processes with DOS programs in DOSBox.
#include <filesystem>
#include <memory>
#include <optional>

#include "app/boot.h"
#include "app/command_line.h"
#include "app/drive_lock.h"
#include "app/program_files.h"

namespace host {
class HeadlessHost;
class PortLogFile;
}  // namespace host

namespace platform {
class TextCaptureFile;
}

namespace app {

class NativeBoot final : public BootSteps {
public:
    NativeBoot();
    ~NativeBoot() override;

    std::optional<int> beforeMachine(int argc, char** argv) override;
    std::unique_ptr<host::Host> makeHost() override;
    machine::SoundBlasterSettings soundBlaster() const override { return parsed_.line.soundBlaster; }
    bool attachHost(host::Host& theHost, machine::Machine& machine) override;
    std::optional<platform::RuntimeOptions> runtimeOptions() override;
    bool prepareRuntime(platform::Runtime& runtime, machine::Machine& machine) override;
    LinkEditor linkEditor() const override { return parsed_.line.linkEditor ? LinkEditor::On : LinkEditor::Off; }
    int afterRun(int status) override;
    // After BootMachine returned `status`, the window gone: a start that
    // failed on a drive a running shell holds brings that shell's window to
    // the front; any other failed start, where standard error is no
    // terminal (a start from the desktop's menu), is shown in a message box
    // too. Returns the status.
    int finish(int status);

private:
    ParsedCommandLine parsed_;
    ProgramFiles programFiles_;
    host::HeadlessHost* headlessHost_ = nullptr;
    std::optional<DriveLock> driveLock_;
    // Drive C:'s folder when another run held it, else empty.
    std::filesystem::path heldDrive_;
    bool shellRan_ = false;
    std::unique_ptr<host::PortLogFile> portLog_;
    std::unique_ptr<platform::TextCaptureFile> textOut_;
};

}  // namespace app
