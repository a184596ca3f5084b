// The headless host's script, parsed and run on the virtual clock until it
// ends (screenshots land in a folder of the target's own).
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz_platform.h"
#include "host/common/terminal_lines.h"
#include "host/headless/headless_host.h"
#include "host/headless/script.h"
#include "machine/machine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::filesystem::path folder = fuzz::makeFolder("tessarin-fuzz-script");
    host::Script script;
    try {
        script = host::parseScript({reinterpret_cast<const char*>(data), size});
    } catch (const host::HostFailure& failure) {
        if (failure.what()[0] == '\0') std::abort();
        return 0;
    }
    // Screenshots are taken, a few, into the folder only; the others wait
    // no time.
    int screenshots = 0;
    for (host::ScriptAction& action : script) {
        if (action.kind != host::ScriptAction::Kind::Screenshot) continue;
        if (++screenshots <= 2) action.file = (folder / std::to_string(screenshots)).string() + ".png";
        else action = host::ScriptAction{};
    }
    machine::Machine machine;
    host::HeadlessOptions options;
    options.script = std::move(script);
    host::HeadlessHost host(std::move(options));
    host.attach(machine);
    // The shell's part: waits for the next event, as a loop that waits does.
    for (int step = 0; step < 100000 && !machine.quitRequested(); ++step) {
        host.pump(host::InputDelivery::Deliver);
        host.waitUntil(host.now() + 55'000'000, host::InputDelivery::Deliver);
        while (!machine.keyboard.empty()) machine.keyboard.take();
        machine.keyboard.takeCtrlBreak();
    }
    host.programEnding(0);
    return 0;
}
