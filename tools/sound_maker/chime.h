#pragma once
// The demo drive's event sounds: short bell-like chimes of four notes, each
// with a soft attack and a long decay, rising for the start and falling for
// the quit. 8-bit unsigned mono samples.
#include <cstdint>
#include <vector>

namespace sound {

constexpr int kChimeRateHz = 22050;

enum class ChimeDirection { Rising, Falling };

std::vector<std::uint8_t> makeChime(ChimeDirection direction);

}  // namespace sound
