// The BLASTER value as the shell reads it, and the card check that follows
// (the reset handshake with the emulated card where a port is named).
#include <cstdint>
#include <string>

#include "fuzz_platform.h"
#include "sound/card_driver.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Platform& p = fuzz::platformForRun();
    // An environment value ends at its first NUL.
    std::string value(reinterpret_cast<const char*>(data), size);
    value.resize(value.find('\0') == std::string::npos ? value.size() : value.find('\0'));
    p.runtime.environment.set("BLASTER", value);
    try {
        p.startInput();
        ReadBlasterSetting();
        CheckSoundBlaster();
    } catch (const FatalFailure&) {
    } catch (const ProgramEnd&) {
    }
    return 0;
}
