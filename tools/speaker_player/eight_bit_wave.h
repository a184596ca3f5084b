#pragma once
// 8-bit PCM WAV files (RIFF/WAVE, format 1, mono or stereo) at a rate a
// sound card plays (host/common/eight_bit_sound.h), whatever their name,
// read a piece at a time.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "host/common/wave_io.h"

namespace speaker {

class EightBitWave {
public:
    // The sound, or nothing with `problem` telling why.
    static std::unique_ptr<EightBitWave> open(const std::filesystem::path& file, std::string& problem);

    int channels() const { return reader_.format().channels; }
    int rateHz() const { return reader_.format().rateHz; }
    std::uint64_t frameCount() const { return reader_.frameCount(); }
    // The next frames in order (unsigned, 128 is silence, channels
    // interleaved) into `samples`; false once none are left.
    bool read(std::size_t frames, std::string& samples) { return reader_.readFrames(frames, samples); }

private:
    explicit EightBitWave(const std::filesystem::path& file) : reader_(file) {}

    host::WaveFileReader reader_;
};

}  // namespace speaker
