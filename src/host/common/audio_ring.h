#pragma once
// A fixed ring of 16-bit samples between one producer thread and one
// consumer thread (the program and the sound device's callback). Neither
// side allocates, frees or waits on the other: each owns one index and
// publishes it with release order, so the callback can never be held up by
// the program.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace host {

class AudioRing {
public:
    // Room for `capacitySamples` samples, rounded up to a power of two.
    explicit AudioRing(std::size_t capacitySamples);
    AudioRing(const AudioRing&) = delete;
    AudioRing& operator=(const AudioRing&) = delete;

    // Producer: appends as many of `samples` as fit; returns how many.
    std::size_t push(std::span<const std::int16_t> samples);
    // Consumer: takes up to `samples.size()` samples in order; returns how many.
    std::size_t pop(std::span<std::int16_t> samples);
    // Samples waiting; exact on either side for what that side has done.
    std::size_t size() const;
    std::size_t capacity() const { return buffer_.size(); }

private:
    std::vector<std::int16_t> buffer_;
    std::size_t mask_;
    // Counts of samples ever written and read; they only grow, and their
    // difference is the fill.
    alignas(64) std::atomic<std::size_t> written_{0};
    alignas(64) std::atomic<std::size_t> read_{0};
};

}  // namespace host
