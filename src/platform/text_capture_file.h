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
    // Writes what is pending and closes the file; false when anything could
    // not be written (then reported on standard error).
    bool close();
    void character(std::uint8_t c) override;
    void lineEnd() override;

private:
    std::string path_;
    std::ofstream out_;
};

}  // namespace platform
