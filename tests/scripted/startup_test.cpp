// The loading screen and the failures of start-up, seen through the real
// binary: screenshots, the text written at the cursor, the exit status.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "support/fixture_drive.h"
#include "support/png_reader.h"
#include "support/run_shell.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

host::RgbImage shot(const fs::path& path) {
    auto image = test::readPng(path);
    EXPECT_TRUE(image.has_value()) << path;
    return image.value_or(host::RgbImage{640, 480, std::vector<std::uint8_t>(640 * 480 * 3)});
}

class ScriptedStartUp : public ::testing::Test {
protected:
    ScriptedStartUp() : driveFolder(test::makeTempFolder("scripted-drive")) {}
    ~ScriptedStartUp() override { fs::remove_all(driveFolder); }

    test::ShellRun run(const std::string& script, std::vector<std::string> extra = {}) {
        drive.writeTo(driveFolder);
        if (breakDrive) breakDrive(driveFolder);
        return test::runShell(driveFolder, script, extra);
    }
    static int progressEnd(const host::RgbImage& image) {
        int end = -1;
        for (int x = 0; x < 640; ++x)
            if (test::paletteIndexAt(image, x, 15) == 12) end = x;
        return end;
    }

    fs::path driveFolder;
    test::FixtureDrive drive;
    std::function<void(const fs::path&)> breakDrive;
};

TEST_F(ScriptedStartUp, TheLoadingPanelAndItsTrough) {
    auto result = run("wait 1\nscreenshot loading.png\n");
    ASSERT_EQ(result.exitStatus, 0) << result.standardError;
    host::RgbImage image = shot(result.folder / "loading.png");
    auto at = [&](int x, int y) { return test::paletteIndexAt(image, x, y); };
    // Raised grey panel: white top and left edges, dark grey bottom and right.
    EXPECT_EQ(at(1, 15), 15);
    EXPECT_EQ(at(100, 1), 15);
    EXPECT_EQ(at(258, 15), 8);
    EXPECT_EQ(at(100, 30), 8);
    EXPECT_EQ(at(5, 5), 7);
    EXPECT_EQ(at(250, 25), 7);
    EXPECT_EQ(at(0, 0), 0);
    EXPECT_EQ(at(259, 15), 0);
    // The sunken trough: dark top and left, white bottom and right.
    EXPECT_EQ(at(19, 15), 8);
    EXPECT_EQ(at(100, 9), 8);
    EXPECT_EQ(at(239, 15), 15);
    EXPECT_EQ(at(100, 21), 15);
    // Progress boxes in light red from the trough's left end, grey after.
    EXPECT_EQ(at(20, 10), 12);
    EXPECT_EQ(at(20, 20), 12);
    int end = progressEnd(image);
    EXPECT_EQ((end - 25) % 3, 0);
    EXPECT_NEAR((end - 25) / 3 + 1, 18, 1);  // about 18 ticks in one second
    EXPECT_EQ(at(end + 1, 15), 7);
    // "Loading desktop" in white below the panel.
    int white = 0;
    for (int y = 31; y < 47; ++y)
        for (int x = 1; x < 160; ++x) white += at(x, y) == 15;
    EXPECT_GT(white, 30);
}

TEST_F(ScriptedStartUp, TheBarGrowsOneBoxATickAndTheDesktopColourFollows) {
    auto result = run("wait 2\nscreenshot two.png\nwait 1\nscreenshot three.png\nwait 2\n",
                      {"--final-screenshot", "final.png"});
    ASSERT_EQ(result.exitStatus, 0) << result.standardError;
    int two = progressEnd(shot(result.folder / "two.png"));
    int three = progressEnd(shot(result.folder / "three.png"));
    EXPECT_NEAR((three - two) / 3.0, 18.2, 1.0);
    host::RgbImage finalShot = shot(result.folder / "final.png");
    // No links on this drive: between the title bar and the taskbar the
    // screen is all desktop colour.
    for (int y = 23; y < 450; y += 3)
        for (int x = 0; x < 640; x += 3) ASSERT_EQ(test::paletteIndexAt(finalShot, x, y), 3) << x << "," << y;
}

struct Broken {
    const char* name;
    std::function<void(const fs::path&)> breakIt;
    const char* message;
    const char* where;     // the shell's function
    const char* dosPath;   // the file standard error names
    const char* hostFile;  // its host path below the drive's folder
};

void PrintTo(const Broken& broken, std::ostream* out) { *out << broken.name; }

class ScriptedFailure : public ScriptedStartUp, public ::testing::WithParamInterface<Broken> {};

TEST_P(ScriptedFailure, IsReportedBelowThePanel) {
    breakDrive = GetParam().breakIt;
    auto result = run("wait 6\nscreenshot report.png\nkey x\nwait 1\n");
    EXPECT_EQ(result.exitStatus, 1);
    const Broken& broken = GetParam();
    // The screen has the message and the function; standard error adds the
    // file, by its DOS path and its host path.
    EXPECT_EQ(result.standardError, "tessarin: " + std::string(broken.message) + " in " + broken.where + ": " +
                                        broken.dosPath + " (" + (driveFolder / broken.hostFile).string() + ")\n" +
                                        test::checkDriveHint(driveFolder));
    EXPECT_NE(result.textOut.find(std::string(broken.message) + " in " + broken.where + "\n"), std::string::npos)
        << result.textOut;
    EXPECT_NE(result.textOut.find("\nHit any key to return to system"), std::string::npos);
    // The report stands on text row 4 (y 48-63), under the loading panel,
    // and the bar has not started.
    host::RgbImage image = shot(result.folder / "report.png");
    int ink = 0;
    for (int y = 48; y < 64; ++y)
        for (int x = 0; x < 200; ++x) ink += test::paletteIndexAt(image, x, y) == 15;
    EXPECT_GT(ink, 50);
    EXPECT_EQ(test::paletteIndexAt(image, 5, 5), 7);
}

const Broken kBroken[] = {
        Broken{"NoPointerFile", [](const fs::path& p) { fs::remove(p / "DONT-DEL.ETE"); }, "File not found",
               "RunStartUp", "C:\\DONT-DEL.ETE", "DONT-DEL.ETE"},
        Broken{"NoDesktopFolder", [](const fs::path& p) { fs::remove_all(p / "TESSARIN" / "desktop"); },
               "Path not found", "LoadLinks", "C:\\TESSARIN\\desktop\\1.lnk", "TESSARIN/desktop/1.lnk"},
        Broken{"ShortLinkFile",
               [](const fs::path& p) { std::ofstream(p / "TESSARIN" / "desktop" / "1.lnk") << "y\r\n"; },
               "Input past end of file", "LoadLinks", "C:\\TESSARIN\\desktop\\1.lnk", "TESSARIN/desktop/1.lnk"},
};
INSTANTIATE_TEST_SUITE_P(StartUp, ScriptedFailure, ::testing::ValuesIn(kBroken),
                         [](const auto& instance) { return std::string(instance.param.name); });

// Reading creates no file: a HomeDir without its backslash or a missing
// font ends the shell in LoadFont and leaves the drive as it was.
TEST_F(ScriptedStartUp, AMissingFontEndsTheShellAndCreatesNothing) {
    std::set<std::string> before;
    auto filesBelow = [this] {
        std::set<std::string> found;
        for (const auto& entry : fs::recursive_directory_iterator(driveFolder))
            found.insert(entry.path().lexically_relative(driveFolder).string());
        return found;
    };
    const std::pair<std::string, bool> cases[] = {{"C:\\TESSARIN", false}, {"C:\\TESSARIN\\", true}};
    for (const auto& [homeDir, removeFont] : cases) {
        const std::string font = homeDir + "Plume.qbf";
        std::string hostFile = font.substr(3);
        std::replace(hostFile.begin(), hostFile.end(), '\\', '/');
        SCOPED_TRACE(homeDir);
        drive.homeDir = homeDir;
        breakDrive = [&, removeFont = removeFont](const fs::path& p) {
            if (removeFont) fs::remove(p / "TESSARIN" / "Plume.qbf");
            before = filesBelow();
        };
        auto result = run("wait 2\nkey x\nwait 1\n");
        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_EQ(result.standardError, "tessarin: File not found in LoadFont: " + font + " (" +
                                            (driveFolder / hostFile).string() + ")\n" +
                                            test::checkDriveHint(driveFolder));
        EXPECT_NE(result.textOut.find("File not found in LoadFont"), std::string::npos) << result.textOut;
        EXPECT_EQ(filesBelow(), before);
    }
}

TEST_F(ScriptedStartUp, TheReportWaitsForAKey) {
    breakDrive = [](const fs::path& p) { fs::remove(p / "DONT-DEL.ETE"); };
    // Keys typed before the report are discarded; the program ends at the key
    // after it, long before the script's end: the audio capture, which covers
    // the whole run, is about a second long.
    auto result = run("key a\nwait 1\nkey b\nwait 100\n", {"--audio-out", "audio.wav"});
    EXPECT_EQ(result.exitStatus, 1);
    const std::size_t bytes = test::readWholeFile(result.folder / "audio.wav").size();
    const double seconds = static_cast<double>(bytes - 44) / 4.0 / 44100;
    EXPECT_GT(seconds, 0.9);
    EXPECT_LT(seconds, 2.0);
}

TEST_F(ScriptedStartUp, TheSameScriptGivesTheSameBytes) {
    const std::string script = "wait 0.5\nscreenshot a.png\nmove 100 100\nwait 4\nscreenshot b.png\n";
    auto first = run(script, {"--port-log", "ports.txt", "--audio-out", "audio.wav"});
    auto second = run(script, {"--port-log", "ports.txt", "--audio-out", "audio.wav"});
    ASSERT_EQ(first.exitStatus, 0) << first.standardError;
    for (const char* name : {"a.png", "b.png", "ports.txt", "audio.wav", "text.txt"})
        EXPECT_EQ(test::readWholeFile(first.folder / name), test::readWholeFile(second.folder / name)) << name;
    EXPECT_FALSE(test::readWholeFile(first.folder / "audio.wav").empty());
}

TEST_F(ScriptedStartUp, BadCommandLinesAndScriptsExitWithTwo) {
    auto badLine = run("wait 1\njump 3\n");
    EXPECT_EQ(badLine.exitStatus, 2);
    EXPECT_NE(badLine.standardError.find("line 2"), std::string::npos) << badLine.standardError;
    auto badOption = run("", {"--frobnicate"});
    EXPECT_EQ(badOption.exitStatus, 2);
}

}  // namespace

namespace {

TEST_F(ScriptedStartUp, TheSpeakerPlayerPlaysTheStartSoundOnABlackScreen) {
    // A stand-in player notes the arguments it was given.
    drive.settings = "[sound]\r\n1\r\n[end sound]\r\n";
    breakDrive = [](const fs::path& p) {
        std::ofstream(p / "TESSARIN" / "pc") << "#!/bin/sh\necho \"$@\" >> \"$(dirname \"$0\")/played.txt\"\n";
        fs::permissions(p / "TESSARIN" / "pc", fs::perms::owner_all);
    };
    auto result = run("wait 6\n");
    ASSERT_EQ(result.exitStatus, 0) << result.standardError;
    // The DOS paths of the command line reach the player as host paths.
    EXPECT_EQ(test::readWholeFile(driveFolder / "TESSARIN" / "played.txt"),
              (fs::canonical(driveFolder) / "TESSARIN" / "dat1.cfg").string() + "\n");
}

TEST_F(ScriptedStartUp, NoSoundDeviceRunsNoPlayer) {
    breakDrive = [](const fs::path& p) {
        std::ofstream(p / "TESSARIN" / "pc") << "#!/bin/sh\necho \"$@\" >> \"$(dirname \"$0\")/played.txt\"\n";
        fs::permissions(p / "TESSARIN" / "pc", fs::perms::owner_all);
    };
    auto result = run("wait 6\n");
    ASSERT_EQ(result.exitStatus, 0) << result.standardError;
    EXPECT_FALSE(fs::exists(driveFolder / "TESSARIN" / "played.txt"));
}

TEST_F(ScriptedStartUp, CtrlBreakEndsTheShellFromTheLoadingScreen) {
    auto result = run("wait 1\nkey ctrl-break\nwait 1\nkey x\nwait 1\n");
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.standardError, "tessarin: *Break* in Delay\n");
    EXPECT_NE(result.textOut.find("*Break* in "), std::string::npos) << result.textOut;
}

}  // namespace
