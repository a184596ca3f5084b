#pragma once
// A start that fails where nobody reads standard error (the program started
// from the desktop's menu) says why in a message box as well.
#include <string>

namespace host {

// Shows `text` (UTF-8 or code page 437, one line a reason) in the window
// system's message box and returns when it is closed; false when no box can
// be shown (no display).
bool showStartFailure(const std::string& text);

}  // namespace host
