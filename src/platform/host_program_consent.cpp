// CommandNeedsConsent and GrantConsent: on a drive that is not the user's
// own, a host program starts only after the user said yes to its command.
#include "dos/split_words.h"
#include "host/common/terminal_lines.h"
#include "platform/child_environment.h"
#include "platform/command_target.h"
#include "platform/machine_services.h"
#include "platform/runtime.h"

bool CommandNeedsConsent(const std::string& commandLine, Where where) {
    platform::enterOperation(where);
    const platform::Runtime& r = platform::runtime();
    if (r.options.driveTrust == platform::DriveTrust::Own) return false;
    const std::vector<dos::Word> words = dos::splitWords(commandLine);
    if (words.empty() || platform::isBuiltinCommand(words[0].text)) return false;
    const platform::CommandTarget target =
        platform::findCommandTarget(*r.drives, words[0].text, platform::childPathValue(r), r.options.helperFolder,
                                    platform::DriveTrust::Foreign);
    // A batch file's lines may start host programs; its user says yes to it whole.
    return target.kind == platform::TargetKind::HostProgram || target.kind == platform::TargetKind::Batch;
}

void GrantConsent(const std::string& commandLine, Consent consent, Where where) {
    platform::enterOperation(where);
    platform::Runtime& r = platform::runtime();
    r.grantedCommand = commandLine;
    if (consent != Consent::Always) return;
    const std::string error = r.options.trustDrive ? r.options.trustDrive() : "this run has no drive of its own";
    // Not recorded, the command still runs this once, as the user asked.
    if (!error.empty()) {
        host::writeTerminalLine("cannot record the drive as your own: " + error);
        return;
    }
    r.options.driveTrust = platform::DriveTrust::Own;
}
