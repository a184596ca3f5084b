// The command interpreter the shell hands links and the speaker player to:
// COMSPEC when it names a host program, the installed helper when it names
// a marker; the bundled interpreter for any COMMAND.COM that is neither.
#include <cctype>

#include "drive_check/checks.h"
#include "host/system/host_programs.h"
#include "platform/helper_markers.h"

namespace drive_check {

void checkCommandInterpreter(Context& context) {
    std::string comspec = context.variable("COMSPEC");
    if (comspec.empty()) comspec = "\\COMMAND.COM";
    const platform::DosDrives::Resolved resolved = context.drives.resolve(comspec);
    if (resolved.error == platform::PathError::None && resolved.exists && !resolved.isDirectory &&
        host::hostFileKind(resolved.hostPath) == host::HostFileKind::HostExecutable)
        return;
    if (const std::string helper = markerName(resolved); !helper.empty()) {
        if (!platform::helperProgram(context.setup.helperFolder, helper).empty()) return;
        reportMissingHelper(context, comspec, helper,
                            "a click on a link, and the speaker player, end the shell with \"Illegal function call\"");
        return;
    }
    const std::size_t cut = comspec.find_last_of("\\/:");
    std::string name = cut == std::string::npos ? comspec : comspec.substr(cut + 1);
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (name == "COMMAND.COM" &&
        host::hostFileKind(context.setup.bundledInterpreter) == host::HostFileKind::HostExecutable)
        return;
    context.report(comspec, 0,
                   "COMSPEC names no command interpreter the shell can run: a click on a link, and the speaker "
                   "player, end the shell with \"Illegal function call\"",
                   "unset COMSPEC, or copy COMMAND.COM from the demo drive");
}

}  // namespace drive_check
