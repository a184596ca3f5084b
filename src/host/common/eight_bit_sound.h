#pragma once
// The sounds the speaker player plays: 8-bit PCM WAV files, mono or stereo,
// at a rate a Sound Blaster card of the time plays 8-bit sound at. The
// player and the drive check decide it with this one rule.
#include <string>

#include "host/common/wave_io.h"

namespace host {

constexpr int kLowestEightBitRateHz = 4000;
constexpr int kHighestEightBitRateHz = 44100;

// Why a sound read as `reader` reads it is refused, to follow the file's
// name ("is not an 8-bit WAV file"); empty when it is played.
std::string eightBitSoundProblem(const WaveFileReader& reader);

}  // namespace host
