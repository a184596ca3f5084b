#pragma once
// The demo drive's sounds: short bell-like tunes, each note with a soft
// attack and a long decay. 8-bit unsigned mono samples.
//   start    four notes rising, C5 to C6 (the start sound, dat1.cfg)
//   quit     the same four falling (the quit sound, dat2.cfg)
//   dingdong a door bell's two notes, E5 then C5
//   fanfare  G4, C5, E5 and a long G5, quicker than the chimes
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sound {

constexpr int kChimeRateHz = 22050;

// The tune's samples, or nullopt for a name that is none of the four.
std::optional<std::vector<std::uint8_t>> makeTune(const std::string& name);

}  // namespace sound
