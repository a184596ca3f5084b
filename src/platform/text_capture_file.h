#pragma once
// Everything written at the text cursor, as lines of UTF-8 text.
#include <cstdio>
#include <string>

#include "host/system/replaced_file.h"
#include "platform/runtime.h"

namespace platform {

class TextCaptureFile : public TextCapture {
public:
    explicit TextCaptureFile(const std::string& path);
    bool isOpen() const { return out_ != nullptr; }
    // Writes what is pending and closes the file, which then takes its name
    // (until then the earlier file of that name stays); false when anything
    // could not be written (then reported on standard error). Closing again
    // gives the same answer.
    bool close();
    void character(std::uint8_t c) override;
    void lineEnd() override;

private:
    void put(char c);

    std::string path_;
    host::ReplacedFile place_;
    std::FILE* out_ = nullptr;  // the place's stream, until the close
    bool closed_ = false;
    bool written_ = false;  // what the close found
};

}  // namespace platform
