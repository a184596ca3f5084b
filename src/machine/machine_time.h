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
// The processor's default pace: about what a 286 of the time managed,
// 3 million instructions a second.
constexpr std::uint64_t kPeriodInstructionsPerSecond = 3'000'000;

// Ticks in a day; the BIOS counter returns to 0 at midnight after this many.
constexpr std::uint32_t kTicksPerDay = 0x1800B0;

constexpr Nanoseconds secondsToNanoseconds(double seconds) {
    return seconds <= 0 ? 0 : static_cast<Nanoseconds>(seconds * 1e9 + 0.5);
}

// Audio on the machine's sound bus: interleaved stereo 16-bit frames.
constexpr int kAudioRateHz = 44100;

// Audio frames and machine time, by one rule: frame f begins at the first
// nanosecond at or after f / kAudioRateHz seconds. Every conversion below
// follows from it, exactly and without overflow for any machine time.

// Machine time at which frame `frames` begins; so also the playing time of
// that many frames, rounded up to whole nanoseconds.
constexpr Nanoseconds nanosecondsOfFrames(std::uint64_t frames) {
    constexpr std::uint64_t kRate = kAudioRateHz;
    return frames / kRate * kNanosecondsPerSecond + ((frames % kRate) * kNanosecondsPerSecond + kRate - 1) / kRate;
}

// The frame sounding at machine time `t`: the last one begun at or before it.
constexpr std::uint64_t frameAt(Nanoseconds t) {
    constexpr std::uint64_t kRate = kAudioRateHz;
    return t / kNanosecondsPerSecond * kRate + (t % kNanosecondsPerSecond) * kRate / kNanosecondsPerSecond;
}

// Whole frames that a stretch of `duration` holds.
constexpr std::uint64_t framesIn(Nanoseconds duration) { return frameAt(duration); }

// The first frame that begins at or after machine time `t`.
constexpr std::uint64_t firstFrameFrom(Nanoseconds t) { return t == 0 ? 0 : frameAt(t - 1) + 1; }

}  // namespace machine
