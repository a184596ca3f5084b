#pragma once
// Everything written at the text cursor, as lines of UTF-8 text.
#include <fstream>
#include <string>

#include "host/common/replaced_output.h"
#include "platform/runtime.h"

namespace platform {

class TextCaptureFile : public TextCapture {
public:
    explicit TextCaptureFile(const std::string& path);
    bool isOpen() const { return out_.is_open(); }
    // Writes what is pending and closes the file, which then takes its name
    // (until then the earlier file of that name stays); false when anything
    // could not be written (then reported on standard error). Closing again
    // gives the same answer.
    bool close();
    void character(std::uint8_t c) override;
    void lineEnd() override;

private:
    std::string path_;
    host::ReplacedOutput place_;  // before out_, which writes to it
    std::ofstream out_;
    bool closed_ = false;
    bool written_ = false;  // what the close found
};

}  // namespace platform
