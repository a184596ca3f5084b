// The I/O bus: claims route ports to their handlers and give them back when
// they end, without taking ports that a later claim owns.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <utility>

#include "machine/conventional_memory.h"
#include "machine/dma_controller.h"
#include "machine/interrupt_controller.h"
#include "machine/io_bus.h"
#include "machine/scheduler.h"
#include "machine/sound_blaster.h"

namespace {

using machine::IoBus;
using machine::PortClaim;

// A claim whose ports all read `value`.
PortClaim answering(IoBus& io, std::uint16_t first, int count, std::uint8_t value) {
    return io.claim(first, count, [value](std::uint16_t) { return value; }, nullptr);
}

TEST(IoBusTest, AClaimAnswersOnItsPortsOnlyUntilItEnds) {
    IoBus io;
    std::optional<std::pair<std::uint16_t, std::uint8_t>> written;
    {
        PortClaim claim = io.claim(
            0x300, 4, [](std::uint16_t port) { return static_cast<std::uint8_t>(port & 0xFF); },
            [&](std::uint16_t port, std::uint8_t value) { written = {port, value}; });
        EXPECT_EQ(io.read(0x2FF), 0xFF);
        EXPECT_EQ(io.read(0x300), 0x00);
        EXPECT_EQ(io.read(0x303), 0x03);
        EXPECT_EQ(io.read(0x304), 0xFF);
        io.write(0x302, 0x5A);
        ASSERT_TRUE(written);
        EXPECT_EQ(written->first, 0x302);
        EXPECT_EQ(written->second, 0x5A);
    }
    written.reset();
    EXPECT_EQ(io.read(0x300), 0xFF);
    io.write(0x302, 0x5A);
    EXPECT_FALSE(written);
}

TEST(IoBusTest, ReleasingAnEarlierClaimLeavesTheLaterOneInPlace) {
    IoBus io;
    PortClaim earlier = answering(io, 0x220, 16, 0x11);
    PortClaim later = answering(io, 0x228, 16, 0x22);
    EXPECT_EQ(io.read(0x227), 0x11);
    EXPECT_EQ(io.read(0x228), 0x22);

    earlier.release();
    EXPECT_FALSE(earlier.active());
    EXPECT_EQ(io.read(0x227), 0xFF);
    EXPECT_EQ(io.read(0x228), 0x22);
    EXPECT_EQ(io.read(0x237), 0x22);
    earlier.release();  // twice is harmless
    EXPECT_EQ(io.read(0x228), 0x22);

    // The ports the later claim took do not come back to the earlier one.
    PortClaim third = answering(io, 0x220, 16, 0x33);
    later.release();
    EXPECT_EQ(io.read(0x22F), 0x33);
    EXPECT_EQ(io.read(0x230), 0xFF);
}

TEST(IoBusTest, AMovedClaimIsReleasedOnceByItsNewOwner) {
    IoBus io;
    PortClaim moved;
    {
        PortClaim original = answering(io, 0x61, 1, 0x42);
        moved = std::move(original);
        EXPECT_FALSE(original.active());
    }
    EXPECT_EQ(io.read(0x61), 0x42);

    // Assigning over a claim releases the ports it held.
    moved = answering(io, 0x70, 1, 0x43);
    EXPECT_EQ(io.read(0x61), 0xFF);
    EXPECT_EQ(io.read(0x70), 0x43);
}

TEST(IoBusTest, AClaimEndsAtTheTopOfThePortSpace) {
    IoBus io;
    PortClaim claim = answering(io, 0xFFFE, 8, 0x01);
    EXPECT_EQ(io.read(0xFFFF), 0x01);
    EXPECT_EQ(io.read(0x0000), 0xFF);
}

// Each device gives its ports back when it goes, and a device made again
// on the same bus answers there afresh.
TEST(IoBusTest, DevicesGiveTheirPortsBackWhenTheyGo) {
    IoBus io;
    machine::ChangeCounters changes;
    machine::Scheduler scheduler(changes);
    machine::ConventionalMemory memory;
    machine::AudioOutlet noAudio;
    auto dma = std::make_unique<machine::DmaController>(io, memory);
    auto pic = std::make_unique<machine::InterruptController>(io);
    auto card = std::make_unique<machine::SoundBlaster>(machine::SoundBlasterSettings{}, io, scheduler, *dma, *pic,
                                                        [] { return machine::Nanoseconds{0}; }, noAudio);
    // Port 0x21 reads the interrupt mask, 0x22C the card's write status.
    EXPECT_EQ(io.read(0x21), 0xB8);
    EXPECT_EQ(io.read(0x22C), 0x7F);
    io.write(0x83, 0x07);
    EXPECT_EQ(io.read(0x83), 0x07);

    card.reset();
    EXPECT_EQ(io.read(0x22C), 0xFF);
    pic.reset();
    EXPECT_EQ(io.read(0x21), 0xFF);
    dma.reset();
    const std::uint16_t dmaPorts[] = {0x00, 0x0F, 0x83, 0xC0, 0xDF};
    for (std::uint16_t port : dmaPorts) EXPECT_EQ(io.read(port), 0xFF) << port;

    machine::InterruptController again(io);
    EXPECT_EQ(io.read(0x21), 0xB8);
}

}  // namespace
