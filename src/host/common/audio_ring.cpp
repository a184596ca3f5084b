/*
 * Copies samples in and out of a power-of-two buffer, where each side reads the other's count with
 * acquire before copying and publishes its own with release afterwards.
 */
#include "host/common/audio_ring.h"

#include <algorithm>
#include <bit>

namespace host {

// Rounding up lets a mask stand in for a modulo: 1000 becomes 1024 slots with mask 1023, and 0 or
// 1 becomes 2.
AudioRing::AudioRing(std::size_t capacitySamples)
    : buffer_(std::bit_ceil(std::max<std::size_t>(capacitySamples, 2))), mask_(buffer_.size() - 1) {}

std::size_t AudioRing::push(std::span<const std::int16_t> samples) {
    const std::size_t written = written_.load(std::memory_order_relaxed);
    const std::size_t read = read_.load(std::memory_order_acquire);
    const std::size_t count = std::min(samples.size(), buffer_.size() - (written - read));
    for (std::size_t i = 0; i < count; ++i) buffer_[(written + i) & mask_] = samples[i];
    written_.store(written + count, std::memory_order_release);
    return count;
}

std::size_t AudioRing::pop(std::span<std::int16_t> samples) {
    const std::size_t read = read_.load(std::memory_order_relaxed);
    const std::size_t written = written_.load(std::memory_order_acquire);
    const std::size_t count = std::min(samples.size(), written - read);
    for (std::size_t i = 0; i < count; ++i) samples[i] = buffer_[(read + i) & mask_];
    // Stored only after the copy, since it hands the slots back and push may overwrite them at
    // once.
    read_.store(read + count, std::memory_order_release);
    return count;
}

std::size_t AudioRing::size() const {
    return written_.load(std::memory_order_acquire) - read_.load(std::memory_order_acquire);
}

}  // namespace host
