#pragma once
// The text the shell writes at the cursor, one '\n' for each line end.
#include <string>

#include "platform/runtime.h"

namespace test {

struct TextLines : platform::TextCapture {
    void character(std::uint8_t c) override { text += static_cast<char>(c); }
    void lineEnd() override { text += '\n'; }
    std::string text;
};

}  // namespace test
