#pragma once
// The machine's sound as one stream: pieces placed on frames of the stream
// and summed, read out in order, saturated to 16 bits as they leave. The
// sound device places pieces by machine time a little ahead of what it
// plays; the headless capture places each at its own frame and reads
// everything at the end. Stored in blocks, so a sound long after the last
// keeps no silence before it. Not thread-safe; the owner locks.
#include <cstdint>
#include <map>
#include <span>
#include <vector>

#include "machine/machine_time.h"

namespace host {

class AudioMixer {
public:
    // `leadFrames`: how far after the read position `place` starts a sound
    // placed at the present moment, room for the device's buffers and the
    // lateness of the sources.
    explicit AudioMixer(std::uint64_t leadFrames = 0) : leadFrames_(leadFrames) {}

    // Adds interleaved stereo frames from frame `frame` of the stream on;
    // what falls before the read position is dropped.
    void mixAt(std::uint64_t frame, std::span<const std::int16_t> stereoFrames);

    // Places interleaved stereo frames to start at machine time `at`; `now`
    // is the machine time of the call. Sound that would start before the
    // read position starts at it, and what follows moves with it, so
    // consecutive pieces of one source stay seamless.
    void place(machine::Nanoseconds at, machine::Nanoseconds now, std::span<const std::int16_t> stereoFrames);

    // Fills `stereoFrames` (interleaved) with the next frames, silence where
    // nothing is placed, and moves the read position past them.
    void read(std::span<std::int16_t> stereoFrames);

    // The loudness of what leaves `read`, 0 (silent) to 100 (as mixed).
    void setVolume(int percent) { volumePercent_ = percent < 0 ? 0 : percent > 100 ? 100 : percent; }
    int volume() const { return volumePercent_; }

    // Nothing is placed at or after the read position.
    bool idle() const { return endFrame_ <= readFrame_; }
    std::uint64_t readFrame() const { return readFrame_; }
    // One past the last frame that holds sound.
    std::uint64_t endFrame() const { return endFrame_; }

private:
    static constexpr std::uint64_t kBlockFrames = 4096;

    std::uint64_t leadFrames_;
    int volumePercent_ = 100;
    std::uint64_t readFrame_ = 0;
    std::uint64_t endFrame_ = 0;
    // Sums of the placed samples, interleaved, kBlockFrames frames a block,
    // by block number; blocks already read are gone.
    std::map<std::uint64_t, std::vector<std::int32_t>> blocks_;
    // Machine time anchorTime_ plays at frame anchorFrame_; set by the first
    // sound after silence.
    machine::Nanoseconds anchorTime_ = 0;
    std::uint64_t anchorFrame_ = 0;
};

}  // namespace host
