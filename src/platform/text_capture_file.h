#pragma once
// Everything written at the text cursor, as lines of UTF-8 text.
#include <fstream>
#include <string>

#include "platform/runtime.h"

namespace platform {

class TextCaptureFile : public TextCapture {
public:
    explicit TextCaptureFile(const std::string& path);
    bool isOpen() const { return out_.is_open(); }
    void character(std::uint8_t c) override;
    void lineEnd() override;

private:
    std::ofstream out_;
};

}  // namespace platform
