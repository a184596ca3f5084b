// Link slots and their button ids: the two ranges, the gap at 17, and the
// way back from an id to its slot.
#include <gtest/gtest.h>

#include "desktop/button_ids.h"

namespace {

TEST(ButtonIdsTest, LinkSlotsAndIdsMapBothWays) {
    struct Case {
        std::int16_t slot, id;
    };
    for (Case c : {Case{1, 8}, Case{9, 16}, Case{10, 18}, Case{11, 19}, Case{40, 48}}) {
        EXPECT_EQ(LinkButtonId(c.slot), c.id) << "slot " << c.slot;
        EXPECT_EQ(SlotOfLinkButtonId(c.id), c.slot) << "id " << c.id;
    }
    for (std::int16_t slot = 1; slot <= 40; ++slot) {
        EXPECT_TRUE(IsLinkButtonId(LinkButtonId(slot))) << "slot " << slot;
        EXPECT_EQ(SlotOfLinkButtonId(LinkButtonId(slot)), slot);
    }
}

TEST(ButtonIdsTest, NoOtherButtonTakesALinkId) {
    for (std::int16_t id : {std::int16_t{0}, std::int16_t{7}, std::int16_t{17}, std::int16_t{49}, kQuitButtonId,
                            kTuneButtonId, kSoundSettingsButtonId, kStartButtonId, kClockButtonId})
        EXPECT_FALSE(IsLinkButtonId(id)) << id;
}

}  // namespace
