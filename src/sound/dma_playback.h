#pragma once
// Sampled sound through the Sound Blaster card: an 8-bit WAV file sent in
// blocks, each one single-cycle DMA transfer from a fresh buffer in
// conventional memory, with a busy wait for its end.
#include <cstdint>
#include <string>

#include "platform/memory_services.h"
#include "sound/wave_file.h"

constexpr std::int32_t PlaybackBlockSize = 7053;
// Data rates above this many bytes a second take the high-speed commands.
constexpr std::int32_t HighSpeedThreshold = 22000;

// True when PlayWave plays a file with this header: a valid 8-bit header
// whose rate gives the card a time constant.
bool IsPlayableWave(const WaveInfo& info);

// The lowest and the highest sample rate the card plays a valid header with
// `channels` channels at (1 or more).
struct RateRange {
    std::int32_t lowestHz = 0;
    std::int32_t highestHz = 0;
};
RateRange PlayableRates(std::int16_t channels);

// Plays the whole file and returns when the last sample has played, or ends
// the shell with the card check's message or "Bad Wave File Format".
void PlayWave(const std::string& path);

// Plays one block of `length` bytes (1 to PlaybackBlockSize) from `buffer`
// and returns when its transfer has ended. Block 1 of a playback also sets
// the time constant and the mixer.
void PlayDmaBlock(MemoryAddress buffer, std::int16_t length, std::int32_t sampleRate, std::int32_t bytesPerSecond,
                  std::int16_t channels, std::int16_t blockNumber);
