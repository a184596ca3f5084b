#pragma once
// pc1 and pc2: switch the computer off or restart it, but only with the
// command the user put into power.ini beside the file they were started as
// (argv[0]; the executable's folder when that names no folder):
//   off=systemctl poweroff
//   restart=systemctl reboot
// The command is split into words (blanks separate, double quotes group) and
// executed directly, without a shell. On a drive that is not the user's own
// the shell names the user's own power.ini in TESSARIN_POWER_INI instead.
#include <filesystem>
namespace power {

enum class PowerAction { SwitchOff, Restart };

// The power.ini to read; a relative one is none.
std::filesystem::path powerSettingsFile(const char* startedAs);

// The exit status when no command is configured.
constexpr int kNotConfiguredStatus = 3;

// Executes the configured command in place of this process. Returns the exit
// status when there is none to execute (kNotConfiguredStatus) or it could not
// be started (1).
int runPowerAction(PowerAction action, const char* startedAs);

}  // namespace power
