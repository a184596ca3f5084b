// The installation: the build installed below an empty folder (DESTDIR) as
// a packager does (stripped, as make install-strip does it), then the installed program started from there under a
// fresh HOME, headless, and after an upgrade of its helpers. And the manual
// page and the desktop entry validate.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <set>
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
            {TESSARIN_CMAKE_COMMAND, "--install", TESSARIN_BUILD_DIR, "--prefix", kPrefix, "--strip"},
            {{"DESTDIR", root_->string()}}));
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

// Whether the file begins with the ELF magic: a program for one processor.
bool isElfFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    char magic[4] = {};
    in.read(magic, sizeof magic);
    return in.gcount() == 4 && std::string(magic, 4) == "\x7f" "ELF";
}

// Every regular file below `folder`, by its path relative to it.
std::set<std::string> filesBelow(const fs::path& folder) {
    std::set<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file()) files.insert(entry.path().lexically_relative(folder).string());
    return files;
}

// What runs of the shell on the build's drive may have written there.
bool writtenByRuns(const std::string& file) {
    const std::string name = fs::path(file).filename().string();
    return name.starts_with(".") || name == "hetspel.qsx" || name == "tessarin.ins" || name.ends_with(".png") ||
           file == "TESSARIN/tsx.ini";
}

TEST_F(InstallationTest, EverythingIsInItsPlace) {
    for (const char* program : {"bin/tessarin", "libexec/tessarin/tessarin-command", "libexec/tessarin/pc",
                                "libexec/tessarin/pc1", "libexec/tessarin/pc2", "libexec/tessarin/font-maker",
                                "libexec/tessarin/sound-maker", "libexec/tessarin/stored-game-maker"}) {
        EXPECT_EQ(access(installed(program).c_str(), X_OK), 0) << program;
        const test::ToolRun sections = test::runTool({"/usr/bin/readelf", "-S", "-W", installed(program).string()});
        EXPECT_EQ(sections.exitStatus, 0) << program;
        EXPECT_EQ(sections.output.find(".symtab"), std::string::npos) << program << " is not stripped";
    }
    for (const char* file :
         {"share/man/man1/tessarin.1", "share/applications/org.tessarin.Tessarin.desktop",
          "share/metainfo/org.tessarin.Tessarin.metainfo.xml", "share/doc/tessarin/LICENSE",
          "share/doc/tessarin/CHANGELOG.md", "share/doc/tessarin/README.md",
          "share/doc/tessarin/licences/terminus-OFL.txt", "share/doc/tessarin/licences/dejavu-LICENSE.txt"}) {
        EXPECT_TRUE(fs::is_regular_file(installed(file))) << file;
    }
    // Nothing below share/ is a program for one processor.
    for (const std::string& file : filesBelow(installed("share")))
        EXPECT_FALSE(isElfFile(installed("share") / file)) << file;
    // The icon, drawn at each size, and scalable.
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        const std::string name = std::to_string(size);
        auto icon = test::readPng(installed("share/icons/hicolor/" + name + "x" + name + "/apps/tessarin.png"));
        ASSERT_TRUE(icon) << size;
        EXPECT_EQ(icon->width, size);
        EXPECT_EQ(icon->height, size);
    }
    const std::string svg = test::readWholeFile(installed("share/icons/hicolor/scalable/apps/tessarin.svg"));
    EXPECT_NE(svg.find("<svg xmlns=\"http://www.w3.org/2000/svg\""), std::string::npos);
}

// The installed demo drive is the build's: the same files with the same
// bytes, read-only; only what runs write differs (the shutdown choice as a
// run changed it, which is installed as written in demo/drive/).
TEST_F(InstallationTest, TheInstalledDemoDriveIsTheBuildsDrive) {
    const fs::path built = fs::path(TESSARIN_BUILD_DIR) / "demo-drive";
    const fs::path drive = installed("share/tessarin/drive-c");
    const std::set<std::string> installedFiles = filesBelow(drive);
    std::set<std::string> builtFiles;
    for (const std::string& file : filesBelow(built))
        if (!writtenByRuns(file)) builtFiles.insert(file);
    builtFiles.insert("TESSARIN/tsx.ini");
    EXPECT_EQ(installedFiles, builtFiles);
    for (const std::string& file : installedFiles) {
        const fs::path original =
            file == "TESSARIN/tsx.ini" ? fs::path(TESSARIN_SOURCE_DIR) / "demo" / "drive" / file : built / file;
        EXPECT_EQ(test::readWholeFile(drive / file), test::readWholeFile(original)) << file;
        const fs::perms writable = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
        EXPECT_EQ(fs::status(drive / file).permissions() & writable, fs::perms::none) << file;
    }
    // The sounds the README's walk-through chooses by name are there.
    EXPECT_EQ(installedFiles.count("TESSARIN/DINGDONG.WAV"), 1u);
    EXPECT_EQ(installedFiles.count("TESSARIN/FANFARE.WAV"), 1u);
}

TEST_F(InstallationTest, TheInstalledProgramMakesTheUsersDriveAndShowsTheDesktop) {
    const fs::path home = *root_ / "home";
    const fs::path work = *root_ / "work";
    fs::create_directories(home);
    fs::create_directories(work);
    std::ofstream(work / "script.txt") << "wait 6\nscreenshot desk.png\n";
    const test::ToolRun run =
        test::runTool({installed("bin/tessarin").string(), "--headless", "--script", "script.txt", "--audio-out",
                       "sound.wav"},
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
    // The drive's speaker player, a marker, played the start sound through
    // the installed one.
    const std::string sound = test::readWholeFile(work / "sound.wav");
    ASSERT_GT(sound.size(), 44u);
    EXPECT_NE(sound.find_first_not_of('\0', 44), std::string::npos);

    // The user's copy is the user's to change, though the demo drive is not.
    for (const char* file : {"TESSARIN/tessarin.ini", "TESSARIN/desktop/1.lnk", "DONT-DEL.ETE", "TESSARIN/pc"})
        EXPECT_NE(fs::status(drive / file).permissions() & fs::perms::owner_write, fs::perms::none) << file;
}

// An upgrade replaces the installed helpers; a drive made before it runs the
// new ones, except where the user put a program of their own.
TEST_F(InstallationTest, ADriveMadeBeforeAnUpgradeRunsTheNewHelpers) {
    const fs::path work = *root_ / "upgrade";
    const fs::path drive = work / "drive";
    fs::create_directories(work);
    ASSERT_EQ(test::runTool({installed("bin/tessarin").string(), "--init-drive", drive.string(), "--quiet"}).exitStatus,
              0);

    // The upgrade: new programs in place of the installed pc and pc1, which
    // note that they ran. The user's own pc2 stays theirs.
    auto writeScript = [](const fs::path& path, const std::string& body) {
        fs::remove(path);
        std::ofstream(path) << "#!/bin/sh\n" << body;
        fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    };
    const std::string marks = (work / "marks.txt").string();
    writeScript(installed("libexec/tessarin/pc"), "echo \"new pc $1\" >> " + marks + "\n");
    writeScript(installed("libexec/tessarin/pc1"), "echo \"new pc1\" >> " + marks + "\n");
    writeScript(drive / "pc2", "echo \"own pc2\" >> " + marks + "\n");

    const std::string script = "wait 6\nkey esc\nwait 0.3\nkey 1\nwait 0.1\nclick 225 205\nwait 5\n";
    std::ofstream(work / "script.txt") << script;
    const test::ToolRun run = test::runTool(
        {installed("bin/tessarin").string(), "--headless", "--script", "script.txt", "--drive", "C=" + drive.string()},
        {}, work);
    EXPECT_EQ(run.exitStatus, 0) << run.errors;
    std::ofstream(work / "script.txt") << "wait 6\nkey esc\nwait 0.3\nkey 2\nwait 0.1\nclick 225 205\nwait 5\n";
    const test::ToolRun again = test::runTool(
        {installed("bin/tessarin").string(), "--headless", "--script", "script.txt", "--drive", "C=" + drive.string()},
        {}, work);
    EXPECT_EQ(again.exitStatus, 0) << again.errors;
    const std::string start = "new pc " + (drive / "TESSARIN" / "dat1.cfg").string() + "\n";
    const std::string quit = "new pc " + (drive / "TESSARIN" / "dat2.cfg").string() + "\n";
    EXPECT_EQ(test::readWholeFile(work / "marks.txt"), start + quit + "new pc1\n" + start + quit + "own pc2\n");
}

TEST(InstalledDocuments, TheManualPageAndTheDesktopEntryValidate) {
    const test::ToolRun page = test::runTool({"/usr/bin/groff", "-man", "-ww", "-z", TESSARIN_SOURCE_DIR "/docs/tessarin.1"});
    EXPECT_EQ(page.exitStatus, 0);
    EXPECT_EQ(page.errors + page.output, "");
    const test::ToolRun entry =
        test::runTool({"/usr/bin/desktop-file-validate", TESSARIN_SOURCE_DIR "/data/org.tessarin.Tessarin.desktop"});
    EXPECT_EQ(entry.exitStatus, 0);
    EXPECT_EQ(entry.errors + entry.output, "");
}

}  // namespace
