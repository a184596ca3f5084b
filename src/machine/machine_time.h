#pragma once
// Machine time: nanoseconds since the machine was switched on. In a window it
// follows the host's monotonic clock; headless it is a virtual clock that only
// moves while the shell waits.
#include <cstdint>

namespace machine {

using Nanoseconds = std::uint64_t;

constexpr Nanoseconds kNanosecondsPerSecond = 1'000'000'000;
constexpr Nanoseconds kNever = ~Nanoseconds{0};

// The PC's timer chip runs at 1193182 Hz and the BIOS counts a tick every
// 65536 of its cycles: about 18.2 ticks a second.
constexpr double kPitClockHz = 1193182.0;
constexpr double kTicksPerSecond = kPitClockHz / 65536.0;
// Ticks in a day; the BIOS counter returns to 0 at midnight after this many.
constexpr std::uint32_t kTicksPerDay = 0x1800B0;

constexpr Nanoseconds secondsToNanoseconds(double seconds) {
    return seconds <= 0 ? 0 : static_cast<Nanoseconds>(seconds * 1e9 + 0.5);
}

// Audio on the machine's sound bus: interleaved stereo 16-bit frames.
constexpr int kAudioRateHz = 44100;

}  // namespace machine
