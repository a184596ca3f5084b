#include "platform/child_environment.h"

#include <iterator>
#include <optional>

#include "platform/command_target.h"
#include "platform/dos_runner.h"
#include "platform/dos_paths.h"
#include "platform/helper_markers.h"
#include "platform/runtime.h"

namespace platform {

namespace {

// The user's own power.ini, which pc1 and pc2 read on a foreign drive:
// $XDG_CONFIG_HOME/tessarin/power.ini, else ~/.config/tessarin/power.ini;
// empty when neither can be named.
std::string userPowerSettings(const DosEnvironment& environment) {
    const std::string config = environment.value("XDG_CONFIG_HOME");
    if (config.starts_with("/")) return config + "/tessarin/power.ini";
    const std::string home = environment.value("HOME");
    return home.empty() ? std::string() : home + "/.config/tessarin/power.ini";
}

bool isShellVariable(const std::string& name) {
    return name.starts_with("TESSARIN_DRIVE_") || name.starts_with("TESSARIN_CWD_") ||
           name == "TESSARIN_CURRENT_DRIVE" || name == kSpeakerOutVariable || name == kHeadlessVariable ||
           name == kWindowVariable || name == kForeignDriveVariable || name == kGrantedCommandVariable ||
           name == kPowerSettingsVariable;
}

}  // namespace

// The DOS environment and the shell's drives. The shell's own variables
// inherited from whoever started it are dropped, so the child sees exactly
// the shell's drives and rules.
std::map<std::string, std::string> childEnvironment(const Runtime& r) {
    std::map<std::string, std::string> environment = r.environment.variables();
    for (auto entry = environment.begin(); entry != environment.end();)
        entry = isShellVariable(entry->first) ? environment.erase(entry) : std::next(entry);
    r.drives->exportTo(environment);
    if (!r.host.showsWindow()) environment.insert_or_assign(kHeadlessVariable, std::string("1"));
    if (const std::optional<host::WindowPlace> place = r.host.windowPlace())
        environment[kWindowVariable] = std::to_string(place->x) + "," + std::to_string(place->y) + "," +
                                       std::to_string(place->width) + "," + std::to_string(place->height);
    // Where the command interpreter finds the helpers the drive's markers stand for.
    if (!r.options.helperFolder.empty()) environment[kHelperFolderVariable] = r.options.helperFolder.string();
    if (r.options.driveTrust == DriveTrust::Foreign) {
        environment[kForeignDriveVariable] = "1";
        environment[kPowerSettingsVariable] = userPowerSettings(r.environment);
    }
    if (r.drives->isMapped('C')) environment["PATH"] = childPathValue(r);
    return environment;
}

// A DOS PC's PATH names C:\, so commands kept at its root (pc1, pc2) are
// found from any current directory: its folder ends the host PATH.
std::string childPathValue(const Runtime& r) {
    std::string path = r.environment.value("PATH");
    if (r.drives->isMapped('C')) {
        if (!path.empty()) path += ':';
        path += r.drives->hostFolder('C').string();
    }
    return path;
}

}  // namespace platform
