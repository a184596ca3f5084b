#include "host/common/audio_mixer.h"

#include <algorithm>
#include <limits>

namespace host {

namespace {

// A sound placed further ahead than this is dropped rather than queued: a
// wild time must not claim gigabytes for the sound device.
constexpr std::uint64_t kMostFramesAhead = 60ull * machine::kAudioRateHz;

// Frames from machine time `from` to `to`; negative when `to` is earlier.
std::int64_t framesBetween(machine::Nanoseconds from, machine::Nanoseconds to) {
    return static_cast<std::int64_t>(machine::frameAt(to)) - static_cast<std::int64_t>(machine::frameAt(from));
}

}  // namespace

void AudioMixer::mixAt(std::uint64_t frame, std::span<const std::int16_t> stereoFrames) {
    const std::uint64_t frameCount = stereoFrames.size() / 2;
    if (frameCount == 0 || frame > std::numeric_limits<std::uint64_t>::max() - frameCount) return;
    const std::uint64_t end = frame + frameCount;
    if (end <= readFrame_) return;
    for (std::uint64_t at = std::max(frame, readFrame_); at < end;) {
        std::vector<std::int32_t>& block = blocks_[at / kBlockFrames];
        if (block.empty()) block.assign(kBlockFrames * 2, 0);
        const std::uint64_t inBlock = at % kBlockFrames;
        const std::uint64_t count = std::min(end - at, kBlockFrames - inBlock);
        const std::int16_t* from = &stereoFrames[static_cast<std::size_t>(at - frame) * 2];
        std::int32_t* to = &block[static_cast<std::size_t>(inBlock) * 2];
        for (std::size_t i = 0; i < count * 2; ++i) to[i] += from[i];
        at += count;
    }
    endFrame_ = std::max(endFrame_, end);
}

void AudioMixer::place(machine::Nanoseconds at, machine::Nanoseconds now, std::span<const std::int16_t> stereoFrames) {
    if (stereoFrames.size() < 2) return;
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
    if (static_cast<std::uint64_t>(start - readFrame) > kMostFramesAhead) return;
    mixAt(static_cast<std::uint64_t>(start), stereoFrames);
}

void AudioMixer::read(std::span<std::int16_t> stereoFrames) {
    const std::uint64_t frameCount = stereoFrames.size() / 2;
    std::fill(stereoFrames.begin() + static_cast<std::ptrdiff_t>(frameCount * 2), stereoFrames.end(), std::int16_t{0});
    for (std::uint64_t done = 0; done < frameCount;) {
        const std::uint64_t frame = readFrame_ + done;
        const std::uint64_t inBlock = frame % kBlockFrames;
        const std::uint64_t count = std::min(frameCount - done, kBlockFrames - inBlock);
        std::int16_t* to = &stereoFrames[static_cast<std::size_t>(done) * 2];
        auto found = blocks_.find(frame / kBlockFrames);
        if (found == blocks_.end()) {
            std::fill(to, to + count * 2, std::int16_t{0});
        } else {
            const std::int32_t* from = &found->second[static_cast<std::size_t>(inBlock) * 2];
            // The volume scales the sum, before it is cut to 16 bits: at 100
            // the sound leaves as it was mixed.
            for (std::size_t i = 0; i < count * 2; ++i) {
                const std::int64_t scaled = std::int64_t{from[i]} * volumePercent_ / 100;
                to[i] = static_cast<std::int16_t>(std::clamp(scaled, std::int64_t{-32768}, std::int64_t{32767}));
            }
        }
        done += count;
    }
    readFrame_ += frameCount;
    blocks_.erase(blocks_.begin(), blocks_.lower_bound(readFrame_ / kBlockFrames));
}

}  // namespace host
