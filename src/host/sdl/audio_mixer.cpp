#include "host/sdl/audio_mixer.h"

#include <algorithm>
#include <cmath>

namespace host {

namespace {

// A sound placed further ahead than this is dropped rather than queued: a
// wild time must not claim gigabytes of silence in front of it.
constexpr std::uint64_t kMostFramesAhead = 60ull * machine::kAudioRateHz;

// Frames from machine time `from` to `to`, rounded to the nearest; negative
// when `to` is earlier.
std::int64_t framesBetween(machine::Nanoseconds from, machine::Nanoseconds to) {
    const long double seconds = (static_cast<long double>(to) - static_cast<long double>(from)) * 1e-9L;
    return std::llround(seconds * machine::kAudioRateHz);
}

}  // namespace

void AudioMixer::place(machine::Nanoseconds at, machine::Nanoseconds now, std::span<const std::int16_t> stereoFrames) {
    const std::size_t frameCount = stereoFrames.size() / 2;
    if (frameCount == 0) return;
    const auto readFrame = static_cast<std::int64_t>(readFrame_);
    if (idle()) {
        // Anchoring on the sound's own start keeps the pieces of this source
        // that follow it on whole frames.
        const std::int64_t start = readFrame + static_cast<std::int64_t>(leadFrames_) + framesBetween(now, at);
        anchorTime_ = at;
        anchorFrame_ = static_cast<std::uint64_t>(std::max(start, readFrame));
    }
    std::int64_t start = static_cast<std::int64_t>(anchorFrame_) + framesBetween(anchorTime_, at);
    if (start < readFrame) {
        anchorFrame_ += static_cast<std::uint64_t>(readFrame - start);
        start = readFrame;
    }
    const auto offset = static_cast<std::uint64_t>(start - readFrame);
    if (offset > kMostFramesAhead) return;

    const std::size_t first = headSample_ + static_cast<std::size_t>(offset) * 2;
    const std::size_t end = first + frameCount * 2;
    if (queued_.size() < end) queued_.resize(end, 0);
    for (std::size_t i = 0; i < frameCount * 2; ++i) queued_[first + i] += stereoFrames[i];
}

void AudioMixer::read(std::span<std::int16_t> stereoFrames) {
    const std::size_t taken = std::min(queuedSamples(), stereoFrames.size());
    for (std::size_t i = 0; i < taken; ++i) {
        stereoFrames[i] = static_cast<std::int16_t>(std::clamp(queued_[headSample_ + i], -32768, 32767));
    }
    std::fill(stereoFrames.begin() + static_cast<std::ptrdiff_t>(taken), stereoFrames.end(), std::int16_t{0});
    headSample_ += taken;
    readFrame_ += stereoFrames.size() / 2;

    if (headSample_ == queued_.size()) {
        queued_.clear();
        headSample_ = 0;
    } else if (headSample_ > queued_.size() / 2) {
        queued_.erase(queued_.begin(), queued_.begin() + static_cast<std::ptrdiff_t>(headSample_));
        headSample_ = 0;
    }
}

}  // namespace host
