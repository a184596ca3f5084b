/*
 * Opens a wave file and hands it out only when the format check returns no complaint.
 */
#include "eight_bit_wave.h"

#include "host/common/eight_bit_sound.h"

namespace speaker {

std::unique_ptr<EightBitWave> EightBitWave::open(const std::filesystem::path& file, std::string& problem) {
    std::unique_ptr<EightBitWave> wave(new EightBitWave(file));
    if (const std::string refused = host::eightBitSoundProblem(wave->reader_); !refused.empty()) {
        problem = file.string() + " " + refused;
        return nullptr;
    }
    // Drops text left over from an earlier failed call.
    problem.clear();
    return wave;
}

}  // namespace speaker
