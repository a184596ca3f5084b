// The largest scale whose window fits the work area with its frame: the
// real frame where the window manager says it, else a guess with room for a
// title bar; thin side borders may lie beyond the display's edges.
#include "host/sdl/window_fit.h"

#include <gtest/gtest.h>

namespace {

TEST(WindowFit, TheLargestScaleThatFitsTheWorkAreaWithTheFrame) {
    struct Case {
        const char* name;
        int width, height;
        host::FrameExtents frame;
        int scale;
    };
    const host::FrameExtents thin{1, 1, 21, 4};
    const Case cases[] = {
        {"1280 x 1024, the frame not yet known", 1280, 1024, host::kGuessedFrame, 2},
        {"1280 x 1024 with a one-pixel frame", 1280, 1024, thin, 2},
        {"a panel takes 30 rows: the guess leaves too little", 1280, 994, host::kGuessedFrame, 1},
        {"a panel takes 30 rows: the real frame fits", 1280, 994, thin, 2},
        {"thick side borders", 1280, 1024, {8, 8, 21, 8}, 1},
        {"a title bar too tall for scale 2", 1280, 1000, {0, 0, 41, 0}, 1},
        {"no window manager, no frame", 1920, 1080, {}, 2},
        {"larger than the display at scale 1", 600, 400, thin, 1},
        {"2600 x 2000", 2600, 2000, host::kGuessedFrame, 4},
    };
    for (const Case& c : cases) EXPECT_EQ(host::largestFittingScale(c.width, c.height, c.frame), c.scale) << c.name;
}

}  // namespace
