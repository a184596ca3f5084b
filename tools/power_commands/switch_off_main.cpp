// pc1: switches the computer off with the command configured in power.ini.
#include "power_command.h"

int main(int argc, char** argv) {
    return power::runPowerAction(power::PowerAction::SwitchOff, argc > 0 ? argv[0] : nullptr);
}
