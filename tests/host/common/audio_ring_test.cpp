// The ring between the program and the sound device's thread: what goes in
// comes out in order, nothing more, from two threads at once.
#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

#include "host/common/audio_ring.h"

namespace {

TEST(AudioRing, TakesWhatFitsAndGivesItBackInOrder) {
    // A capacity that is a power of two lets a ring wrap its indexes with a mask.
    host::AudioRing ring(6);  // rounded up to 8
    EXPECT_EQ(ring.capacity(), 8u);
    const std::vector<std::int16_t> ten = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    // A push takes what fits and returns that count: eight of the ten go in, then none, since the
    // ring is full.
    EXPECT_EQ(ring.push(ten), 8u);
    EXPECT_EQ(ring.push(ten), 0u);
    std::vector<std::int16_t> out(3);
    EXPECT_EQ(ring.pop(out), 3u);
    EXPECT_EQ(out, (std::vector<std::int16_t>{1, 2, 3}));
    // Across the end of the buffer.
    EXPECT_EQ(ring.push({ten.data() + 8, 2}), 2u);
    std::vector<std::int16_t> rest(10);
    // Three of the eight were taken and two added, so seven remain although ten are asked for: 4
    // to 8, then the 9 and 10 pushed last.
    EXPECT_EQ(ring.pop(rest), 7u);
    EXPECT_EQ(std::vector<std::int16_t>(rest.begin(), rest.begin() + 7),
              (std::vector<std::int16_t>{4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(ring.size(), 0u);
    EXPECT_EQ(ring.pop(rest), 0u);
}

TEST(AudioRing, OneThreadFeedsAndAnotherDrainsWithoutLossOrReordering) {
    host::AudioRing ring(256);
    constexpr int kSamples = 200'000;
    // Pieces of 37 and 53 samples do not divide 256, so transfers meet the end of the buffer at
    // varying offsets.
    std::thread producer([&] {
        std::vector<std::int16_t> piece(37);
        int next = 0;
        while (next < kSamples) {
            std::size_t count = 0;
            // The last piece is shorter: 5405 pieces make 199985 samples, which leaves 15. The
            // mask keeps values within 0 to 32767, so sample 32768 is sent as 0.
            for (; count < piece.size() && next + static_cast<int>(count) < kSamples; ++count)
                piece[count] = static_cast<std::int16_t>((next + static_cast<int>(count)) & 0x7FFF);
            std::size_t done = 0;
            while (done < count) {
                // The ring may take only part of the piece; the next push resumes at the first
                // sample not yet taken.
                done += ring.push({piece.data() + done, count - done});
                if (done < count) std::this_thread::yield();
            }
            next += static_cast<int>(count);
        }
    });
    std::vector<std::int16_t> out(53);
    int expected = 0;
    bool inOrder = true;
    while (expected < kSamples) {
        const std::size_t taken = ring.pop(out);
        for (std::size_t i = 0; i < taken; ++i) inOrder = inOrder && out[i] == static_cast<std::int16_t>(expected++ & 0x7FFF);
        if (taken == 0) std::this_thread::yield();
    }
    producer.join();
    EXPECT_TRUE(inOrder);
    EXPECT_EQ(expected, kSamples);
    EXPECT_EQ(ring.size(), 0u);
}

}  // namespace
