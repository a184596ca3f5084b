// Where the 640 x 480 screen lies in a window, and which screen pixel a
// point of the window falls on.
#include <gtest/gtest.h>

#include "host/sdl/picture_area.h"

namespace {

using host::PictureArea;
using host::ScreenPoint;

TEST(PictureAreaTest, WholeScalesWhileOneFitsElseShrunkInShape) {
    struct Case {
        int width, height;
        PictureArea expected;
    };
    const Case cases[] = {
        {640, 480, {0, 0, 640, 480, 1}},
        {1280, 960, {0, 0, 1280, 960, 2}},
        {1920, 1080, {320, 60, 1280, 960, 2}},  // 2.25 times as high: bars around
        {800, 480, {80, 0, 640, 480, 1}},       // wider: bars at the sides
        {640, 600, {0, 60, 640, 480, 1}},       // higher: bars above and below
        {1279, 959, {319, 239, 640, 480, 1}},   // just short of twice
        {320, 240, {0, 0, 320, 240, 0.5}},      // smaller: shrunk, 4:3 kept
        {400, 240, {40, 0, 320, 240, 0.5}},
    };
    for (const Case& c : cases) {
        const PictureArea area = host::pictureAreaFor(c.width, c.height);
        EXPECT_EQ(area, c.expected) << c.width << " x " << c.height;
    }
    EXPECT_EQ(host::pictureAreaFor(0, 0).width, 0);
}

TEST(PictureAreaTest, WindowPointsFallOnTheirScreenPixel) {
    const PictureArea doubled = host::pictureAreaFor(1920, 1080);
    struct Case {
        PictureArea area;
        int x, y;
        ScreenPoint expected;
    };
    const Case cases[] = {
        {doubled, 320, 60, {0, 0}},
        {doubled, 321, 61, {0, 0}},
        {doubled, 322, 63, {1, 1}},
        {doubled, 1599, 1019, {639, 479}},
        {doubled, 1600, 1020, {640, 480}},  // past the picture: the caller clamps
        {doubled, 300, 40, {-10, -10}},     // in the bars
        {host::pictureAreaFor(800, 480), 180, 50, {100, 50}},
        {host::pictureAreaFor(320, 240), 101, 33, {202, 66}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(host::screenPointAt(c.area, c.x, c.y), c.expected) << c.x << ", " << c.y;
    }
}

}  // namespace
