#pragma once
// The environment of every program the shell starts: the DOS environment,
// the shell's drives, the helpers' folder, and on a foreign drive what the
// command interpreter and pc1/pc2 keep to there. Internal to platform/.
#include <map>
#include <string>

namespace platform {

class Runtime;

// Where the speaker player writes its sound for the shell to mix in.
inline constexpr const char* kSpeakerOutVariable = "TESSARIN_SPEAKER_OUT";

std::map<std::string, std::string> childEnvironment(const Runtime& r);

// The PATH the command interpreter looks for programs on.
std::string childPathValue(const Runtime& r);

}  // namespace platform
