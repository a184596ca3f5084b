// The 1 MiB of conventional memory and its DMA buffers.
#include <gtest/gtest.h>

#include <vector>

#include "machine/conventional_memory.h"

namespace {

using machine::ConventionalMemory;

constexpr std::uint32_t kFirst = ConventionalMemory::kFirstFreeAddress;
constexpr std::uint32_t kPage = ConventionalMemory::kPageBytes;

bool withinOnePage(std::uint32_t address, std::uint32_t length) {
    return address / kPage == (address + length - 1) / kPage;
}

TEST(ConventionalMemoryTest, BuffersTakeTheLowestRoomWithinOnePage) {
    // Sizes allocated in order, and where each must land.
    struct Case {
        const char* what;
        std::vector<std::uint32_t> sizes;
        std::vector<std::uint32_t> expected;
    };
    const std::uint32_t toPageEnd = 2 * kPage - kFirst;  // from the first free byte to 0x20000
    const std::vector<Case> cases = {
        {"the first buffer at the first free byte", {7053}, {kFirst}},
        {"one after the other", {7053, 7053}, {kFirst, kFirst + 7053}},
        {"exactly up to a page end", {toPageEnd, 1}, {kFirst, 2 * kPage}},
        {"one that would cross moves to the page", {toPageEnd - 10, 100}, {kFirst, 2 * kPage}},
        {"the gap before the page end is used later", {toPageEnd - 10, 100, 10}, {kFirst, 2 * kPage, kFirst + toPageEnd - 10}},
        {"a whole page", {1, kPage}, {kFirst, 2 * kPage}},
    };
    for (const Case& c : cases) {
        ConventionalMemory memory;
        for (std::size_t i = 0; i < c.sizes.size(); ++i) {
            auto address = memory.allocate(c.sizes[i]);
            ASSERT_TRUE(address.has_value()) << c.what;
            EXPECT_EQ(*address, c.expected[i]) << c.what << ", buffer " << i;
            EXPECT_TRUE(withinOnePage(*address, c.sizes[i])) << c.what;
        }
    }
}

TEST(ConventionalMemoryTest, AFreedBufferIsTakenAgainAndMemoryRunsOut) {
    ConventionalMemory memory;
    const auto first = memory.allocate(7053);
    const auto second = memory.allocate(7053);
    memory.release(*first);
    EXPECT_EQ(memory.allocate(7053), first);
    memory.release(*first);
    memory.release(*second);

    // Blocks of odd sizes until none fits: none crosses a page or leaves
    // conventional memory below the display.
    int count = 0;
    while (auto address = memory.allocate(30000)) {
        EXPECT_TRUE(withinOnePage(*address, 30000)) << std::hex << *address;
        EXPECT_LE(*address + 30000, ConventionalMemory::kEndOfFreeMemory);
        ++count;
    }
    // Two a page from 0x20000 to 0xA0000; the rest of the first page is too small.
    EXPECT_EQ(count, 2 * 8);
    EXPECT_FALSE(memory.allocate(0).has_value());
    EXPECT_FALSE(memory.allocate(kPage + 1).has_value());
}

TEST(ConventionalMemoryTest, NothingAnswersAboveOneMegabyte) {
    ConventionalMemory memory;
    const std::vector<std::uint8_t> bytes = {1, 2, 3, 4};
    memory.write(0xFFFFE, bytes);
    EXPECT_EQ(memory.read(0xFFFFE), 1);
    EXPECT_EQ(memory.read(0xFFFFF), 2);
    EXPECT_EQ(memory.read(0x100000), 0xFF);
    EXPECT_EQ(memory.read(0x000000), 0);
}

}  // namespace
