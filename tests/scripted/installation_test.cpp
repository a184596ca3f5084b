// The installation: the build installed below an empty folder (DESTDIR) as
// a packager does, then the installed program started from there under a
// fresh HOME, headless. And the manual page and the desktop entry validate.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/png_reader.h"
#include "support/run_shell.h"
#include "support/temp_folder.h"
#include "tools/run_tool.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kPrefix = "/usr";

class InstallationTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        root_ = new fs::path(test::makeTempFolder("installed"));
        install_ = new test::ToolRun(test::runTool(
            {TESSARIN_CMAKE_COMMAND, "--install", TESSARIN_BUILD_DIR, "--prefix", kPrefix}, {{"DESTDIR", root_->string()}}));
    }
    static void TearDownTestSuite() {
        // The installed demo drive is read-only.
        for (const auto& entry : fs::recursive_directory_iterator(*root_))
            if (entry.is_directory()) fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(*root_);
        delete root_;
        delete install_;
    }
    void SetUp() override { ASSERT_EQ(install_->exitStatus, 0) << install_->output << install_->errors; }

    static fs::path installed(const std::string& path) { return *root_ / fs::path(kPrefix).relative_path() / path; }

    static fs::path* root_;
    static test::ToolRun* install_;
};

fs::path* InstallationTest::root_ = nullptr;
test::ToolRun* InstallationTest::install_ = nullptr;

TEST_F(InstallationTest, EverythingIsInItsPlace) {
    for (const char* program :
         {"bin/tessarin", "libexec/tessarin/tessarin-command", "libexec/tessarin/pc", "libexec/tessarin/pc1",
          "libexec/tessarin/pc2", "libexec/tessarin/font-maker", "libexec/tessarin/stored-game-maker",
          "share/tessarin/drive-c/COMMAND.COM", "share/tessarin/drive-c/TESSARIN/pc"}) {
        EXPECT_EQ(access(installed(program).c_str(), X_OK), 0) << program;
    }
    for (const char* file :
         {"share/man/man1/tessarin.1", "share/applications/tessarin.desktop", "share/doc/tessarin/LICENSE",
          "share/doc/tessarin/CHANGELOG.md", "share/doc/tessarin/README.md",
          "share/doc/tessarin/licences/terminus-OFL.txt", "share/doc/tessarin/licences/dejavu-LICENSE.txt",
          "share/tessarin/drive-c/DONT-DEL.ETE", "share/tessarin/drive-c/TESSARIN/tessarin.ini",
          "share/tessarin/drive-c/TESSARIN/Plume.qbf", "share/tessarin/drive-c/TESSARIN/dat2.cfg",
          "share/tessarin/drive-c/TESSARIN/spel1.qsx", "share/tessarin/drive-c/GAMES/GUESS.COM"}) {
        EXPECT_TRUE(fs::is_regular_file(installed(file))) << file;
    }
    for (int slot = 1; slot <= 40; ++slot)
        EXPECT_TRUE(fs::is_regular_file(installed("share/tessarin/drive-c/TESSARIN/desktop/" + std::to_string(slot) + ".lnk")));
    // The demo drive is read-only for everyone; runs of the build did not
    // leave their files in it.
    for (const auto& entry : fs::recursive_directory_iterator(installed("share/tessarin/drive-c"))) {
        if (!entry.is_regular_file()) continue;
        const fs::perms writable = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
        EXPECT_EQ(entry.status().permissions() & writable, fs::perms::none) << entry.path();
        EXPECT_NE(entry.path().filename(), "hetspel.qsx");
    }
    // The icon, drawn at each size.
    for (int size : {32, 64, 128, 256}) {
        const std::string name = std::to_string(size);
        auto icon = test::readPng(installed("share/icons/hicolor/" + name + "x" + name + "/apps/tessarin.png"));
        ASSERT_TRUE(icon) << size;
        EXPECT_EQ(icon->width, size);
        EXPECT_EQ(icon->height, size);
    }
}

TEST_F(InstallationTest, TheInstalledProgramMakesTheUsersDriveAndShowsTheDesktop) {
    const fs::path home = *root_ / "home";
    const fs::path work = *root_ / "work";
    fs::create_directories(home);
    fs::create_directories(work);
    std::ofstream(work / "script.txt") << "wait 6\nscreenshot desk.png\n";
    const test::ToolRun run = test::runTool({installed("bin/tessarin").string(), "--headless", "--script", "script.txt"},
                                            {{"HOME", home.string()}}, work, {"XDG_DATA_HOME"});
    ASSERT_EQ(run.exitStatus, 0) << run.errors;
    const fs::path drive = home / ".local" / "share" / "tessarin" / "drive-c";
    EXPECT_EQ(run.errors, "tessarin: made your drive C: in " + drive.string() + " from the demo drive\n");

    // The desktop: its colour, the title bar and the taskbar in the face colour.
    auto image = test::readPng(work / "desk.png");
    ASSERT_TRUE(image);
    EXPECT_EQ(test::paletteIndexAt(*image, 320, 240), 3);
    EXPECT_EQ(test::paletteIndexAt(*image, 320, 10), 7);
    EXPECT_EQ(test::paletteIndexAt(*image, 320, 470), 7);

    // The user's copy is the user's to change, though the demo drive is not.
    for (const char* file : {"TESSARIN/tessarin.ini", "TESSARIN/desktop/1.lnk", "DONT-DEL.ETE"})
        EXPECT_NE(fs::status(drive / file).permissions() & fs::perms::owner_write, fs::perms::none) << file;
    EXPECT_EQ(access((drive / "TESSARIN" / "pc").c_str(), X_OK), 0);
}

TEST(InstalledDocuments, TheManualPageAndTheDesktopEntryValidate) {
    const test::ToolRun page = test::runTool({"/usr/bin/groff", "-man", "-ww", "-z", TESSARIN_SOURCE_DIR "/docs/tessarin.1"});
    EXPECT_EQ(page.exitStatus, 0);
    EXPECT_EQ(page.errors + page.output, "");
    const test::ToolRun entry =
        test::runTool({"/usr/bin/desktop-file-validate", TESSARIN_SOURCE_DIR "/data/tessarin.desktop"});
    EXPECT_EQ(entry.exitStatus, 0);
    EXPECT_EQ(entry.errors + entry.output, "");
}

}  // namespace
