// pc2: restarts the computer with the command configured in power.ini.
#include "power_command.h"

int main() { return power::runPowerAction(power::PowerAction::Restart); }
