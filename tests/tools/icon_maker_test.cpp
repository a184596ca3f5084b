// icon-maker run as a process: the icon at every size desktops look for,
// each pixel the average of what it covers of the 32 x 32 picture, and as SVG.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "host/common/program_icon.h"
#include "support/png_reader.h"
#include "support/run_shell.h"
#include "support/temp_folder.h"
#include "tools/run_tool.h"

namespace {

namespace fs = std::filesystem;

const std::string kIconMaker = TESSARIN_BUILD_DIR "/tools/icon_maker/icon-maker";

class IconMakerTest : public ::testing::Test {
protected:
    IconMakerTest() : folder_(test::makeTempFolder("icons")) {}
    ~IconMakerTest() override { fs::remove_all(folder_); }

    host::RgbImage make(int size) {
        const fs::path file = folder_ / (std::to_string(size) + ".png");
        const test::ToolRun run = test::runTool({kIconMaker, std::to_string(size), file.string()});
        EXPECT_EQ(run.exitStatus, 0) << run.errors;
        auto image = test::readPng(file);
        EXPECT_TRUE(image) << size;
        return image.value_or(host::RgbImage{});
    }

    fs::path folder_;
};

int channel(const host::RgbImage& image, int x, int y, int c) {
    return image.rgb[(static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) + static_cast<std::size_t>(x)) *
                         3 + static_cast<std::size_t>(c)];
}

TEST_F(IconMakerTest, WholeMultiplesKeepThePictureAndSmallerSizesAverageIt) {
    const host::RgbImage picture = host::programIcon();
    const host::RgbImage doubled = make(64);
    ASSERT_EQ(doubled.width, 64);
    EXPECT_EQ(doubled.rgb, host::programIcon(2).rgb);

    // 16: each pixel is the mean of a 2 x 2 block.
    const host::RgbImage half = make(16);
    ASSERT_EQ(half.width, 16);
    ASSERT_EQ(half.height, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            for (int c = 0; c < 3; ++c) {
                const int sum = channel(picture, 2 * x, 2 * y, c) + channel(picture, 2 * x + 1, 2 * y, c) +
                                channel(picture, 2 * x, 2 * y + 1, c) + channel(picture, 2 * x + 1, 2 * y + 1, c);
                EXPECT_NEAR(channel(half, x, y, c), sum / 4.0, 0.5) << x << "," << y;
            }

    // 24 and 48 have the sizes asked for. At 48 a pixel wholly inside one
    // of the picture's keeps its colour (the black frame's corner), and one
    // across an edge mixes them: a quarter of (1, 1) lies in the picture's
    // white pixel (1, 1), the rest in its black frame.
    for (int size : {24, 48}) {
        const host::RgbImage icon = make(size);
        ASSERT_EQ(icon.width, size);
        ASSERT_EQ(icon.height, size);
    }
    const host::RgbImage oneAndAHalf = make(48);
    EXPECT_EQ(test::paletteIndexAt(oneAndAHalf, 0, 0), 0);
    EXPECT_EQ(test::paletteIndexAt(oneAndAHalf, 2, 2), 15);
    EXPECT_NEAR(channel(oneAndAHalf, 1, 1, 0), 255 / 4.0, 0.5);
}

TEST_F(IconMakerTest, TheScalableIconIsOneRectangleARunAndBadSizesAreRefused) {
    const fs::path svg = folder_ / "icon.svg";
    ASSERT_EQ(test::runTool({kIconMaker, "--svg", svg.string()}).exitStatus, 0);
    const std::string text = test::readWholeFile(svg);
    EXPECT_NE(text.find("viewBox=\"0 0 32 32\""), std::string::npos);
    // The top row is all black: one rectangle 32 wide.
    EXPECT_NE(text.find("<rect x=\"0\" y=\"0\" width=\"32\" height=\"1\" fill=\"#000000\"/>"), std::string::npos);
    EXPECT_TRUE(text.ends_with("</svg>\n"));

    for (const char* size : {"15", "0", "32x", "", "5000"})
        EXPECT_EQ(test::runTool({kIconMaker, size, (folder_ / "bad.png").string()}).exitStatus, 2) << size;
    EXPECT_FALSE(fs::exists(folder_ / "bad.png"));
}

}  // namespace
