// The two 8237 DMA controllers and the page registers, through their ports.
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "machine/conventional_memory.h"
#include "machine/dma_controller.h"
#include "machine/io_bus.h"

namespace {

// The ports a test needs to drive one channel. Page, address and count belong to the channel
// alone; the other four are shared by the four channels of its controller, which is why those
// values repeat within each half of the table below.
struct ChannelPorts {
    std::uint16_t page, address, count, mask, mode, clearFlipFlop, status;
};
// The PC's wiring of each channel.
constexpr ChannelPorts kPorts[8] = {
    {0x87, 0x00, 0x01, 0x0A, 0x0B, 0x0C, 0x08}, {0x83, 0x02, 0x03, 0x0A, 0x0B, 0x0C, 0x08},
    {0x81, 0x04, 0x05, 0x0A, 0x0B, 0x0C, 0x08}, {0x82, 0x06, 0x07, 0x0A, 0x0B, 0x0C, 0x08},
    {0x8F, 0xC0, 0xC2, 0xD4, 0xD6, 0xD8, 0xD0}, {0x8B, 0xC4, 0xC6, 0xD4, 0xD6, 0xD8, 0xD0},
    {0x89, 0xC8, 0xCA, 0xD4, 0xD6, 0xD8, 0xD0}, {0x8A, 0xCC, 0xCE, 0xD4, 0xD6, 0xD8, 0xD0},
};
constexpr std::uint8_t kSingleReadMode = 0x48;  // single, increment, no auto-init, memory read
constexpr std::uint8_t kAutoInit = 0x10;

// Each test gets a new bus, memory and controller. The controller is built on references to the
// other two, so it has to be declared after them; it is then also destroyed before them.
class DmaControllerTest : public ::testing::Test {
protected:
    DmaControllerTest() {
        // Memory counts up from 0 in every 256-byte stretch, so a byte tells where it came from.
        std::vector<std::uint8_t> pattern(machine::ConventionalMemory::kSizeBytes);
        // The 8-bit counter wraps from 255 to 0, so the byte at any address equals the low eight
        // bits of that address: 0x12345 holds 0x45.
        std::iota(pattern.begin(), pattern.end(), std::uint8_t{0});
        memory.write(0, pattern);
    }

    // Sets up a channel as a PC driver would, masked until its registers are complete. Clearing
    // the flip-flop makes the next byte the low one; the two address bytes bring it back to low,
    // so the count needs no second clear. The count is one less than the units to move, and for
    // channels 4-7 both address and count are in words.
    void program(int channel, std::uint8_t page, std::uint16_t address, std::uint16_t count,
                 std::uint8_t mode = kSingleReadMode) {
        const ChannelPorts& p = kPorts[channel];
        // A controller knows its channels as 0-3, so channel 5 is number 1 on the second one. The
        // mask port takes this number in its low two bits, and 0x04 added to it masks the channel
        // where the number alone unmasks it.
        const auto k = static_cast<std::uint8_t>(channel % 4);
        io.write(p.mask, 0x04 | k);
        io.write(p.clearFlipFlop, 0);
        io.write(p.mode, static_cast<std::uint8_t>(mode | k));
        io.write(p.address, static_cast<std::uint8_t>(address & 0xFF));
        io.write(p.address, static_cast<std::uint8_t>(address >> 8));
        io.write(p.page, page);
        io.write(p.count, static_cast<std::uint8_t>(count & 0xFF));
        io.write(p.count, static_cast<std::uint8_t>(count >> 8));
        io.write(p.mask, k);
    }
    // Plays the device's part: offers room for a number of bytes and cuts the result to what the
    // controller delivered. A short or empty result therefore means that the transfer ended or
    // that the channel wasn't ready.
    std::vector<std::uint8_t> take(int channel, std::size_t bytes) {
        std::vector<std::uint8_t> out(bytes);
        out.resize(dma.readMemory(channel, out));
        return out;
    }

    machine::IoBus io;
    machine::ConventionalMemory memory;
    machine::DmaController dma{io, memory};
};

TEST_F(DmaControllerTest, EachChannelReadsFromItsPageAndAddress) {
    // Channels 0-3 count bytes; 4-7 count words, their page giving bits
    // 17-23 and their address register bits 1-16 of the physical address.
    struct Case {
        int channel;
        std::uint8_t page;
        std::uint16_t address;
        std::uint32_t physical;
        std::size_t unitBytes;
    };
    // For a word channel, bit 0 of the page is ignored and the address is doubled: page 0x03 with
    // address 0x8001 gives 0x20000 + 0x10002 = 0x30002. Channel 4 isn't among the cases; on a PC
    // it links the first controller to the second.
    const Case cases[] = {
        {0, 0x01, 0x2345, 0x12345, 1}, {1, 0x02, 0xA3C6, 0x2A3C6, 1}, {2, 0x09, 0x0010, 0x90010, 1},
        {3, 0x0F, 0xFFF0, 0xFFFF0, 1}, {5, 0x02, 0x1000, 0x22000, 2}, {6, 0x03, 0x8001, 0x30002, 2},
        {7, 0x08, 0x0081, 0x80102, 2},
    };
    for (const Case& c : cases) {
        program(c.channel, c.page, c.address, 3);
        // Asks for more than the 4 or 8 bytes programmed, so the size received shows where the
        // transfer stops.
        const std::vector<std::uint8_t> got = take(c.channel, 64);
        ASSERT_EQ(got.size(), 4 * c.unitBytes) << "channel " << c.channel << " moves count + 1 units";
        for (std::size_t i = 0; i < got.size(); ++i)
            EXPECT_EQ(got[i], static_cast<std::uint8_t>(c.physical + i)) << "channel " << c.channel << " byte " << i;
    }
}

TEST_F(DmaControllerTest, TerminalCountShowsOnceAndEndsTheTransfer) {
    program(1, 0x02, 0x0000, 9);
    EXPECT_EQ(take(1, 4).size(), 4u);
    EXPECT_EQ(io.read(0x08), 0x00) << "not yet at the end";
    EXPECT_EQ(take(1, 100).size(), 6u) << "10 bytes in all";
    // Bit 1 stands for channel 1 having reached its terminal count.
    EXPECT_EQ(io.read(0x08), 0x02);
    EXPECT_EQ(io.read(0x08), 0x00) << "reading the status clears it";
    EXPECT_EQ(take(1, 100).size(), 0u) << "the channel masked itself";

    // A count of 1 is two words, so four bytes. Channel 5 is also number 1 on its controller and
    // sets the same bit, but in the status at 0xD0.
    program(5, 0x02, 0x0000, 1);
    EXPECT_EQ(take(5, 100).size(), 4u);
    EXPECT_EQ(io.read(0xD0), 0x02) << "the second controller's own status";
    EXPECT_EQ(io.read(0x08), 0x00);
}

TEST_F(DmaControllerTest, NoTransferWithoutAChannelReadyForTheDevice) {
    struct Case {
        const char* what;
        std::uint8_t mode;
        bool unmask;
    };
    const Case cases[] = {
        {"masked", kSingleReadMode, false},
        {"writing to memory", 0x44, true},
        {"verifying", 0x40, true},
        {"cascade", 0xC8, true},
    };
    for (const Case& c : cases) {
        program(1, 0x02, 0x0000, 9, c.mode);
        // Programming ends by unmasking the channel, so the masked case has to mask it again.
        if (!c.unmask) io.write(0x0A, 0x05);
        EXPECT_EQ(take(1, 10).size(), 0u) << c.what;
    }
    // A channel unmasked later transfers from where it was programmed.
    program(1, 0x02, 0x0100, 9);
    io.write(0x0A, 0x05);
    EXPECT_EQ(take(1, 10).size(), 0u);
    io.write(0x0A, 0x01);
    // The refused request before this hasn't moved the address: the bytes still start at 0x20100,
    // whose low eight bits are 0.
    EXPECT_EQ(take(1, 10), std::vector<std::uint8_t>({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    // A transfer programmed on another channel is no transfer on this one.
    program(5, 0x02, 0x0000, 9);
    // Channel 1 masked itself at the end of its transfer. Channel 5 has the same number on the
    // other controller, so mixing up the two controllers would show here.
    EXPECT_EQ(take(1, 10).size(), 0u);
}

// The markers tell the start of page 2 from the start of page 3, which would both read 0 in the
// pattern. Four bytes from 0x2FFFE come from 0x2FFFE, 0x2FFFF, 0x20000 and 0x20001; a carry into
// the page would give 0x66 as the third.
TEST_F(DmaControllerTest, AddressWrapsInsideItsPage) {
    memory.write(0x20000, std::vector<std::uint8_t>{0x55});
    memory.write(0x30000, std::vector<std::uint8_t>{0x66});
    program(1, 0x02, 0xFFFE, 3);
    EXPECT_EQ(take(1, 4), std::vector<std::uint8_t>({0xFE, 0xFF, 0x55, 0x01}));
}

TEST_F(DmaControllerTest, RegistersReadBackThroughTheFlipFlop) {
    program(1, 0x02, 0x1234, 0x0100);
    EXPECT_EQ(take(1, 0x10).size(), 0x10u);
    io.write(0x0C, 0);
    // Low and high byte come from the same port in turn, so the order of the reads matters.
    // Separate initialisers fix it; two reads within one | expression could happen in either
    // order.
    const int addressLow = io.read(0x02), addressHigh = io.read(0x02);
    const int countLow = io.read(0x03), countHigh = io.read(0x03);
    // The registers show the transfer's progress: 16 bytes on, the address is 0x1234 + 0x10 and
    // the count 0x100 - 0x10. The page stays as written.
    EXPECT_EQ(addressHigh << 8 | addressLow, 0x1244);
    EXPECT_EQ(countHigh << 8 | countLow, 0x00F0);
    EXPECT_EQ(io.read(0x83), 0x02);
}

TEST_F(DmaControllerTest, AutoInitialisationStartsOver) {
    program(1, 0x02, 0x0010, 1, kSingleReadMode | kAutoInit);
    // Two bytes are programmed and five requested: at each end the address and count return to
    // their starting values and the same request goes on, without the channel masking itself. The
    // terminal count is still recorded in the status.
    EXPECT_EQ(take(1, 5), std::vector<std::uint8_t>({0x10, 0x11, 0x10, 0x11, 0x10}));
    EXPECT_EQ(io.read(0x08), 0x02);
}

}  // namespace
