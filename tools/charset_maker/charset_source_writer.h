#pragma once
// Writes the C++ source that defines machine::kCharacterSet.
#include <array>
#include <ostream>
#include <string>

#include "cell.h"

namespace charset {

using CharacterSet = std::array<Cell, 256>;

// `fontName` is named in the file's heading comment.
void writeCharsetSource(const CharacterSet& characters, const std::string& fontName, std::ostream& out);

}  // namespace charset
