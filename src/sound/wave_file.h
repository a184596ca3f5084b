#pragma once
// The header of an 8-bit RIFF/WAVE sound file, read in one fixed order:
// RIFF header, format chunk, an optional fact chunk, the data chunk's header.
#include <cstdint>
#include <string>

struct WaveInfo {
    std::int16_t dataOffset = 0;  // of the first sample byte, from the start of the file
    std::int32_t dataLength = 0;  // sample bytes, as the data chunk states it
    std::int16_t channels = 0;
    std::int32_t sampleRate = 0;
    std::int32_t bytesPerSecond = 0;
    // True only when every check passed; otherwise the fields hold what was read.
    bool valid = false;
};

// Opens the file on a free number, reads the header and closes the file
// again. Prints nothing: judging the result is the caller's task. A missing
// file reads as empty (nothing is created), and is then not valid.
WaveInfo ReadWaveHeader(const std::string& fileName);
