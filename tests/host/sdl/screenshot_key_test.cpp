// The window's screenshot: which folder, which name.
#include "host/sdl/screenshot_key.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "support/png_reader.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Tests where window screenshots go, what they are called and what they contain, with a fresh
// temporary folder standing in for the user's home. Environment variables come from a map handed
// to host::picturesFolder as a lookup function, so a test sets them without touching the process
// environment.
class ScreenshotFolderTest : public ::testing::Test {
protected:
    ScreenshotFolderTest() : home_(test::makeTempFolder("pictures")) {}
    ~ScreenshotFolderTest() override { fs::remove_all(home_); }

    fs::path folderWith(std::map<std::string, std::string> variables) const {
        // An unset variable is a null pointer, as with getenv. The returned pointers point into
        // the map, which outlives the call.
        return host::picturesFolder([&](const char* name) -> const char* {
            auto found = variables.find(name);
            return found == variables.end() ? nullptr : found->second.c_str();
        });
    }

    fs::path home_;
};

TEST_F(ScreenshotFolderTest, TheUsersPictureFolder) {
    const std::string home = home_.string();
    EXPECT_EQ(folderWith({{"HOME", home}}), home_ / "Pictures");
    EXPECT_EQ(folderWith({{"HOME", home}, {"XDG_PICTURES_DIR", "/shots"}}), fs::path("/shots"));
    // A relative XDG_PICTURES_DIR is ignored, and the default under HOME is used.
    EXPECT_EQ(folderWith({{"HOME", home}, {"XDG_PICTURES_DIR", "relative"}}), home_ / "Pictures");
    EXPECT_EQ(folderWith({}), fs::path());

    // The folder the user's desktop names, in its own language.
    fs::create_directories(home_ / ".config");
    // The temporary stream closes at the end of this statement, so the file is complete before it
    // is looked up.
    std::ofstream(home_ / ".config" / "user-dirs.dirs") << "# written by xdg-user-dirs-update\n"
                                                          "XDG_DESKTOP_DIR=\"$HOME/Bureau\"\n"
                                                          "XDG_PICTURES_DIR=\"$HOME/Images\"\n";
    EXPECT_EQ(folderWith({{"HOME", home}}), home_ / "Images");
    // XDG_CONFIG_HOME moves the search away from .config; no user-dirs.dirs exists there, so the
    // default returns.
    EXPECT_EQ(folderWith({{"HOME", home}, {"XDG_CONFIG_HOME", (home_ / "elsewhere").string()}}), home_ / "Pictures");
}

TEST_F(ScreenshotFolderTest, NamesAreByDateAndTimeAndNeverOverwrite) {
    const fs::path first = host::screenshotFile(home_, 0);
    EXPECT_EQ(first.parent_path(), home_);
    // Time 0 falls in 1970, or in 1969 west of Greenwich, so only "19" is compared.
    EXPECT_TRUE(first.filename().string().starts_with("tessarin-19")) << first;
    EXPECT_EQ(first.extension(), ".png");
    // The file must really exist, since the "-2" is added only when the plain name is taken.
    std::ofstream(first) << "taken";
    const fs::path second = host::screenshotFile(home_, 0);
    EXPECT_EQ(second.filename().string(), first.stem().string() + "-2.png");
}

TEST_F(ScreenshotFolderTest, TheScreenIsSavedAsThePictureShows) {
    std::vector<std::uint8_t> pixels(640 * 480, 3);
    pixels[0] = 15;
    machine::Frame frame;
    frame.mode = machine::VideoMode::Graphics640x480;
    frame.width = 640;
    frame.height = 480;
    frame.pixels = pixels;
    frame.palette = machine::kDefaultPalette;
    // The "new" folder does not exist yet, so saving has to create it; an empty string returned
    // means success.
    const fs::path file = home_ / "new" / "shot.png";
    EXPECT_EQ(host::saveScreenshot(frame, file), "");
    auto image = test::readPng(file);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 640);
    EXPECT_EQ(test::paletteIndexAt(*image, 0, 0), 15);
    EXPECT_EQ(test::paletteIndexAt(*image, 320, 240), 3);
}

}  // namespace
