#pragma once
// A program put into its PC and made ready to run: its image loaded, its
// program segment prefix with the command tail, the registers DOS gives it,
// and the services that end it. Internal to platform/.
#include <string>

namespace platform {

class DosPc;
struct DosProgramLaunch;

void startProgram(DosPc& pc, const std::string& image, const DosProgramLaunch& launch);

}  // namespace platform
