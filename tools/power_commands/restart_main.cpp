// pc2: restarts the computer with the command configured in power.ini.
#include "power_command.h"

int main(int argc, char** argv) {
    return power::runPowerAction(power::PowerAction::Restart, argc > 0 ? argv[0] : nullptr);
}
