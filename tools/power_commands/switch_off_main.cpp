// pc1: switches the computer off with the command configured in power.ini.
#include "power_command.h"

int main() { return power::runPowerAction(power::PowerAction::SwitchOff); }
