#pragma once
// The sound the audio device is to play: sources placed by machine time and
// summed, read out in order. Not thread-safe; the owner locks.
#include <cstdint>
#include <span>
#include <vector>

#include "machine/machine_time.h"

namespace host {

class AudioMixer {
public:
    // `leadFrames`: how far after the read position a sound placed at the
    // present moment starts, room for the device's buffers and the lateness
    // of the sources.
    explicit AudioMixer(std::uint64_t leadFrames) : leadFrames_(leadFrames) {}

    // Places interleaved stereo frames to start at machine time `at`; `now`
    // is the machine time of the call. Sound that would start before the
    // read position starts at it, and what follows moves with it, so
    // consecutive pieces of one source stay seamless.
    void place(machine::Nanoseconds at, machine::Nanoseconds now, std::span<const std::int16_t> stereoFrames);

    // Fills `stereoFrames` (interleaved) with the next frames, silence where
    // nothing is placed, and moves the read position past them.
    void read(std::span<std::int16_t> stereoFrames);

    // Nothing is placed at or after the read position.
    bool idle() const { return queuedSamples() == 0; }
    std::uint64_t readFrame() const { return readFrame_; }

private:
    std::size_t queuedSamples() const { return queued_.size() - headSample_; }

    std::uint64_t leadFrames_;
    std::uint64_t readFrame_ = 0;
    // Sums of the placed samples, interleaved, from frame readFrame_ at
    // index headSample_ on.
    std::vector<std::int32_t> queued_;
    std::size_t headSample_ = 0;
    // Machine time anchorTime_ plays at frame anchorFrame_; set by the first
    // sound after silence.
    machine::Nanoseconds anchorTime_ = 0;
    std::uint64_t anchorFrame_ = 0;
};

}  // namespace host
