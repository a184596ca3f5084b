#include "eight_bit_wave.h"

#include <fstream>
#include <iterator>

#include "host/common/wave_io.h"

namespace speaker {

std::optional<EightBitWave> readEightBitWave(const std::filesystem::path& file, std::string& problem) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        problem = "cannot open " + file.string();
        return std::nullopt;
    }
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::optional<host::WaveSound> sound = host::decodeWave(bytes);
    const host::WaveFormat* format = sound ? &sound->format : nullptr;
    if (!format || (format->channels != 1 && format->channels != 2) || format->bitsPerSample != 8 ||
        format->rateHz == 0 || format->rateHz > 1'000'000) {
        problem = file.string() + " is not an 8-bit WAV file";
        return std::nullopt;
    }
    problem.clear();
    return EightBitWave{format->channels, format->rateHz, {sound->data.begin(), sound->data.end()}};
}

}  // namespace speaker
