// The window's title: the title set, "Paused" while paused, and a notice
// on top for a moment.
#include "host/sdl/window_title.h"

#include <gtest/gtest.h>

namespace {

using host::WindowTitle;
constexpr machine::Nanoseconds kSecond = machine::kNanosecondsPerSecond;

// The time is an argument of each query, so the test steps through the notice's life without
// waiting.
TEST(WindowTitle, ANoticeLastsAMomentOnTopOfWhatIsSet) {
    WindowTitle title;
    EXPECT_EQ(title.text(0), "Tessarin 2000");
    EXPECT_EQ(title.nextChange(0), machine::kNever);

    title.notice("volume 50%", 10 * kSecond);
    EXPECT_EQ(title.text(10 * kSecond), "Tessarin 2000 - volume 50%");
    // The result is an absolute moment, not a remaining time: asked at 11 s, it still counts from
    // the 10 s at which the notice was set.
    EXPECT_EQ(title.nextChange(11 * kSecond), 10 * kSecond + WindowTitle::kNoticeTime);
    title.setBase("Tessarin 2000 - File not found");
    title.setPaused(true);
    EXPECT_EQ(title.text(11 * kSecond), "Tessarin 2000 - File not found - Paused - volume 50%");
    // The end is exclusive: at exactly start plus kNoticeTime the notice is gone, while the base
    // and the pause set meanwhile remain.
    EXPECT_EQ(title.text(10 * kSecond + WindowTitle::kNoticeTime), "Tessarin 2000 - File not found - Paused");
    EXPECT_EQ(title.nextChange(10 * kSecond + WindowTitle::kNoticeTime), machine::kNever);
    title.setPaused(false);
    EXPECT_EQ(title.text(20 * kSecond), "Tessarin 2000 - File not found");
}

}  // namespace
