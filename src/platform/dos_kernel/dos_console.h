#pragma once
// The console a DOS program reads and writes through: characters out to the
// display (the video BIOS's teletype) and keys in from the keyboard BIOS.
#include <cstdint>

namespace platform::dos_kernel {

class Console {
public:
    virtual ~Console() = default;
    virtual void write(std::uint8_t character) = 0;
    virtual bool keyReady() = 0;
    // Scan code << 8 | character; only when keyReady().
    virtual std::uint16_t takeKey() = 0;
    // Ctrl+C typed or Ctrl+Break pressed since last asked.
    virtual bool takeBreak() = 0;
};

}  // namespace platform::dos_kernel
