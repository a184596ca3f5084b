// The helper programs the shell runs through the command interpreter: pc1,
// pc2 (at the drive's root) and the speaker player pc in HomeDir. A marker
// that stands for a helper which is not installed runs nothing.
#include "drive_check/checks.h"
#include "platform/helper_markers.h"

namespace drive_check {

namespace {

struct HelperUse {
    const char* file;  // below the drive's root, or below HomeDir
    bool inHomeDir;
    const char* consequence;
};

constexpr HelperUse kHelperUses[] = {
    {"C:\\pc1", false, "the shutdown dialog's choice 1 shows \"pc1: cannot be started\" before the shell ends"},
    {"C:\\pc2", false, "the shutdown dialog's choice 2 shows \"pc2: cannot be started\" before the shell ends"},
    {"pc", true, "with the PC speaker (sound device 1) no sound plays, and the screen shows \"cannot be started\""},
};

}  // namespace

void reportMissingHelper(Context& context, const std::string& dosPath, const std::string& helper,
                         const std::string& consequence) {
    context.report(dosPath, 0,
                   "the file stands for the helper program " + helper + " installed with the shell, which is not in " +
                       context.setup.helperFolder.string() + ": " + consequence,
                   "install the shell again (its helpers belong in " + context.setup.helperFolder.string() +
                       "), or put a program of your own in the file's place");
}

std::string markerName(const platform::DosDrives::Resolved& file) {
    if (file.error != platform::PathError::None || !file.exists || file.isDirectory) return {};
    return platform::helperMarkerName(file.hostPath);
}

// A helper's marker under another helper's name stands for nothing: the
// speaker player's file cannot switch the computer off.
void reportMisplacedMarker(Context& context, const std::string& dosPath, const platform::DosDrives::Resolved& file) {
    if (file.error != platform::PathError::None || !file.exists || file.isDirectory) return;
    const std::string written = platform::markerContentName(file.hostPath);
    if (written.empty() || !platform::helperMarkerName(file.hostPath).empty()) return;
    context.report(dosPath, 0,
                   "the file holds the marker of the helper " + written + ", which counts only in a file named " +
                       written + ": the shell runs nothing for it",
                   "copy the file of that name from the demo drive (tessarin --init-drive DIR)");
}

void checkHelpers(Context& context, const std::string& homeDir) {
    for (const HelperUse& use : kHelperUses) {
        const std::string dosPath = use.inHomeDir ? homeDir + use.file : std::string(use.file);
        reportMisplacedMarker(context, dosPath, context.drives.resolve(dosPath));
        const std::string helper = markerName(context.drives.resolve(dosPath));
        if (!helper.empty() && platform::helperProgram(context.setup.helperFolder, helper).empty())
            reportMissingHelper(context, dosPath, helper, use.consequence);
    }
}

}  // namespace drive_check
