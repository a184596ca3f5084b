// The config file: each line a long option by name, the command line over
// it, and a bad line named by file and number. The usage text and the
// manual list the window's keys as the host knows them.
#include "app/config_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "host/sdl/window_keys.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Writes small config files into a temporary folder, reads them with app::readConfigFile and
// checks the resulting line or the error text. The line that was read can then be handed to
// parseOver() as the defaults of a command-line parse, the path by which a file's settings reach
// the program. Other tests cover a missing file, the choice of the default path from environment
// variables, and the window keys in the usage text and manual.
class ConfigFileTest : public ::testing::Test {
protected:
    ConfigFileTest() : folder_(test::makeTempFolder("config")) {}
    ~ConfigFileTest() override { fs::remove_all(folder_); }

    // Each call replaces the same file, so a loop can write one case after another.
    fs::path write(const std::string& text) {
        const fs::path file = folder_ / "tessarin.conf";
        // Binary mode keeps carriage returns and NUL bytes as given. The unnamed stream is closed
        // at the end of this statement, so the text is on disk before anyone reads it.
        std::ofstream(file, std::ios::binary) << text;
        return file;
    }
    app::ParsedCommandLine parseOver(const app::CommandLine& defaults, std::vector<std::string> words) {
        words.insert(words.begin(), "tessarin");
        std::vector<char*> argv;
        for (std::string& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        return app::parseCommandLine(static_cast<int>(words.size()), argv.data(), defaults);
    }

    fs::path folder_;
};

TEST_F(ConfigFileTest, LinesAreTheLongOptions) {
    // Besides the names, the text tries a comment, an empty line, spaces around a line, '='
    // without spaces and a line ending in a carriage return.
    const fs::path file = write(
        "# my defaults\n"
        "\n"
        "scale = 2\n"
        "  fullscreen=yes  \n"
        "volume = 60\r\n"
        "quick-start = yes\n"
        "mute = no\n"
        "soundcard = no\n"  // the --no- form of an option
        "link-editor = no\n"
        "drive = C=" +
        folder_.string() + "\n");
    const app::ConfigDefaults defaults = app::readConfigFile(file, true);
    ASSERT_EQ(defaults.error, "");
    const app::CommandLine& line = defaults.line;
    EXPECT_EQ(line.scale, 2);
    EXPECT_EQ(line.fullscreen, true);
    EXPECT_EQ(line.volume, 60);
    EXPECT_TRUE(line.quickStart);
    EXPECT_FALSE(line.mute);
    // soundcard = no has the effect of --no-soundcard.
    EXPECT_FALSE(line.soundBlaster.present);
    EXPECT_FALSE(line.linkEditor);
    ASSERT_EQ(line.drives.size(), 1u);
    EXPECT_EQ(line.drives[0].second, folder_);

    // The command line wins; its own --drive replaces the file's.
    const fs::path other = folder_ / "other";
    fs::create_directory(other);
    // Only scale and drive are given again, so the volume of 60 must come through from the file.
    const app::ParsedCommandLine parsed = parseOver(line, {"--scale", "3", "--drive", "D=" + other.string()});
    ASSERT_EQ(parsed.error, "");
    EXPECT_EQ(parsed.line.scale, 3);
    EXPECT_EQ(parsed.line.volume, 60);
    // One drive, not two: D: has taken the place of the file's C: instead of joining it.
    ASSERT_EQ(parsed.line.drives.size(), 1u);
    EXPECT_EQ(parsed.line.drives[0].first, 'D');
}

TEST_F(ConfigFileTest, ABadLineIsNamedByFileAndNumber) {
    // The row with a NUL gives its length, 9 + 1 + 7 = 17 characters, because a plain literal
    // would end at the NUL. A carriage return is refused inside a line, though one at the end is
    // accepted.
    const std::map<std::string, std::string> cases = {
        {"colour = blue", "unknown name 'colour'"},
        {"scale = 40", "--scale takes a whole number from 1 to 16"},
        {"volume = loud", "--volume takes a whole number from 0 to 100"},
        {"fullscreen = maybe", "'fullscreen' takes yes or no"},
        {"scale 2", "not name = value"},
        {"= 2", "not name = value"},
        {"help = yes", "'help' belongs on the command line only"},
        {"config = other.conf", "'config' belongs on the command line only"},
        // A name or value would end at a NUL for the system calls it reaches.
        {std::string("scale = 2\0garbage", 17), "a control character in the line"},
        {"volume = 5\x1b[0m", "a control character in the line"},
        {"scale\r= 2", "a control character in the line"},
    };
    for (const auto& [text, why] : cases) {
        SCOPED_TRACE(text);
        const fs::path file = write("# first\nvolume = 50\n" + text + "\n");
        EXPECT_EQ(app::readConfigFile(file, false).error, file.string() + ", line 3: " + why);
    }
}

TEST_F(ConfigFileTest, EveryBadLineIsNamed) {
    const fs::path file = write("scale = big\nvolume = 50\ncolour = blue\n");
    EXPECT_EQ(app::readConfigFile(file, false).error,
              file.string() + ", line 1: --scale takes a whole number from 1 to 16\n" + file.string() +
                  ", line 3: unknown name 'colour'");
}

TEST_F(ConfigFileTest, OnlyANamedFileMustBeThere) {
    // The second argument says whether the file must exist: a missing one is no error with false
    // and is reported with true.
    EXPECT_EQ(app::readConfigFile(folder_ / "none.conf", false).error, "");
    EXPECT_EQ(app::readConfigFile(folder_ / "none.conf", true).error,
              "cannot read the config file " + (folder_ / "none.conf").string());
    auto from = [](std::map<std::string, std::string> variables) {
        // The lookup reads this map instead of the real environment, so the result does not depend
        // on who runs the test. The returned pointers stay valid because the map outlives the
        // call.
        return app::defaultConfigFile([&](const char* name) -> const char* {
            auto found = variables.find(name);
            return found == variables.end() ? nullptr : found->second.c_str();
        });
    };
    EXPECT_EQ(from({{"HOME", "/home/a"}}), "/home/a/.config/tessarin/tessarin.conf");
    EXPECT_EQ(from({{"HOME", "/home/a"}, {"XDG_CONFIG_HOME", "/c"}}), "/c/tessarin/tessarin.conf");
    // A relative XDG_CONFIG_HOME is passed over in favour of HOME.
    EXPECT_EQ(from({{"HOME", "/home/a"}, {"XDG_CONFIG_HOME", "relative"}}), "/home/a/.config/tessarin/tessarin.conf");
    // With neither variable set there is no default file, and the path is empty.
    EXPECT_EQ(from({}), "");
}

// The usage text is made from the host's list; the manual is checked against it.
TEST(WindowKeysSaid, TheHelpAndTheManualListEveryKey) {
    std::ifstream in(TESSARIN_SOURCE_DIR "/docs/tessarin.1");
    const std::string manual((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A manual that could not be opened reads as empty and is caught here.
    ASSERT_FALSE(manual.empty());
    const std::string usage = app::usageText();
    for (const host::WindowKey& key : host::windowKeys()) {
        SCOPED_TRACE(key.name);
        // The space after the name keeps a short name from being found inside a longer one, as F1
        // would be in F11.
        EXPECT_NE(usage.find(std::string(key.name) + " "), std::string::npos);
        EXPECT_NE(manual.find(key.name), std::string::npos);
    }
}

}  // namespace
