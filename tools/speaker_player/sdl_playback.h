#pragma once
// Plays stereo 16-bit frames on the default audio device and returns when
// they have sounded: at most their duration and two seconds later. Without an
// audio device it returns at once, silently.
#include <cstdint>
#include <vector>

namespace speaker {

void playThroughAudioDevice(const std::vector<std::int16_t>& frames, int rateHz);

}  // namespace speaker
