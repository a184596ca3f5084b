#pragma once
// The window's title is UTF-8 to the window system, while a notice may hold
// DOS text (code page 437) beside host paths (UTF-8).
#include <string>
#include <string_view>

namespace host {

// `text` with every valid UTF-8 sequence kept and every other byte taken as
// code page 437 and written in UTF-8.
std::string titleUtf8(std::string_view text);

}  // namespace host
