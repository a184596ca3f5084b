#pragma once
// The program's folder among the user's state: $XDG_STATE_HOME/tessarin,
// else ~/.local/state/tessarin. The window's state, the user's own drives
// and the drive locks' holders are kept there.
#include <filesystem>
#include <functional>

namespace host {

// Empty when neither XDG_STATE_HOME (absolute) nor HOME is set;
// `getVariable` is std::getenv, or a test's own.
std::filesystem::path userStateFolder(const std::function<const char*(const char*)>& getVariable);

}  // namespace host
