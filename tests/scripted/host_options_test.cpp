// The options of the host seen through the real binary: the volume and the
// mute of the capture, the quick start, and the config file that gives the
// long options their defaults.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "sound/wave_bytes.h"
#include "support/fixture_drive.h"
#include "support/run_shell.h"
#include "support/temp_folder.h"
#include "support/saved_variable.h"

namespace fs = std::filesystem;

namespace {

// Runs the shell headlessly on a freshly written fixture drive and compares what it leaves behind:
// captured sound, screenshots, exit status and standard error. Two tests go through run(), which
// points the config lookup at a private folder; the quick-start test calls the shell helper
// directly, because it alters the drive after writing it. Settings, the start sound and the config
// text must therefore be set before the run that is to see them. Results are mostly judged by
// comparing one run with another, not with stored pictures or recordings.
class ScriptedHostOptions : public ::testing::Test {
protected:
    ScriptedHostOptions()
        : driveFolder(test::makeTempFolder("options-drive")), configHome(test::makeTempFolder("config")) {}
    ~ScriptedHostOptions() override {
        fs::remove_all(driveFolder);
        fs::remove_all(configHome);
    }

    test::ShellRun run(const std::string& script, const std::vector<std::string>& extra,
                       const std::map<std::string, std::string>& environment = {}) {
        drive.writeTo(driveFolder);
        // This must follow writeTo, which lays out the TESSARIN folder. An empty startSound leaves
        // the drive as the fixture wrote it.
        if (!startSound.empty()) std::ofstream(driveFolder / "TESSARIN" / "dat1.cfg", std::ios::binary) << startSound;
        // The private folder goes in first, so a caller's environment may still replace it.
        std::map<std::string, std::string> variables = {{"XDG_CONFIG_HOME", configHome.string()}};
        for (const auto& [name, value] : environment) variables[name] = value;
        return test::finishShell(test::startShell(driveFolder, script, extra, variables));
    }
    // Replaces the text of an earlier call; a config stays in place for later runs of the same
    // test.
    void writeConfig(const std::string& text) {
        fs::create_directories(configHome / "tessarin");
        std::ofstream(configHome / "tessarin" / "tessarin.conf", std::ios::binary) << text;
    }

    fs::path driveFolder;
    fs::path configHome;
    test::FixtureDrive drive;
    std::string startSound;
};

// The left channel of a capture (44-byte header, stereo 16-bit).
std::vector<int> leftChannel(const fs::path& wav) {
    const std::string bytes = test::readWholeFile(wav);
    std::vector<int> left;
    // A frame is four bytes, low byte first, and the left sample is its first two. The bound drops
    // an incomplete last frame. The cast restores the sign: bytes FF FF give 65535, which becomes
    // -1.
    for (std::size_t i = 44; i + 3 < bytes.size(); i += 4)
        left.push_back(static_cast<std::int16_t>(static_cast<unsigned char>(bytes[i]) |
                                                 static_cast<unsigned char>(bytes[i + 1]) << 8));
    return left;
}

TEST_F(ScriptedHostOptions, TheVolumeScalesAndTheMuteSilencesTheCapture) {
    test::SavedVariable blaster("BLASTER", std::nullopt);
    drive.settings =
        "[colours]\r\n3\r\n1\r\n15\r\n0\r\n7\r\n15\r\n8\r\n7\r\n0\r\n15\r\n8\r\n7\r\n[end colours]\r\n"
        "[sound]\r\n2\r\n[end sound]\r\n";
    startSound = test::waveFile({}, test::sineSamples(440, 11025, 0.5));
    std::vector<std::vector<int>> captures;
    // The order matters: captures[0] is full volume, [1] half and [2] muted.
    for (const std::vector<std::string>& options :
         {std::vector<std::string>{}, std::vector<std::string>{"--volume", "50"}, std::vector<std::string>{"--mute"}}) {
        std::vector<std::string> extra = options;
        extra.insert(extra.end(), {"--audio-out", "audio.wav"});
        test::ShellRun r = run("wait 6\n", extra);
        ASSERT_EQ(r.exitStatus, 0) << r.standardError;
        captures.push_back(leftChannel(r.folder / "audio.wav"));
    }
    const std::vector<int>& full = captures[0];
    // Equal lengths make the indexing below valid, and show that muting still writes the full
    // duration.
    ASSERT_EQ(captures[1].size(), full.size());
    ASSERT_EQ(captures[2].size(), full.size());
    int loudest = 0;
    for (std::size_t i = 0; i < full.size(); ++i) {
        loudest = std::max(loudest, std::abs(full[i]));
        // The division truncates towards zero, so -7 must become -3; scaling by an arithmetic
        // shift would give -4 and fail here.
        ASSERT_EQ(captures[1][i], full[i] / 2) << "frame " << i;
        ASSERT_EQ(captures[2][i], 0) << "frame " << i;
    }
    // Without this a silent capture would pass, since half of 0 is 0.
    EXPECT_GT(loudest, 10000) << "the sound played";
}

// With a quick start the desktop is up after half a second of machine time,
// drawn as after the loading screen's full time; a start that fails half
// way (after the links, at the settings) shows the same screen, only sooner.
TEST_F(ScriptedHostOptions, AQuickStartDrawsTheSameScreensSooner) {
    for (bool failing : {false, true}) {
        SCOPED_TRACE(failing ? "tessarin.ini missing" : "a good drive");
        drive.writeTo(driveFolder);
        // The removal has to come after writeTo; run() would write the drive again before
        // starting.
        if (failing) fs::remove(driveFolder / "TESSARIN" / "tessarin.ini");
        const test::ShellRun normal =
            test::runShell(driveFolder, "wait 0.5\nscreenshot early.png\nwait 6\nscreenshot late.png\n");
        const test::ShellRun quick = test::runShell(driveFolder, "wait 0.5\nscreenshot early.png\n", {"--quick-start"});
        // Compared with the normal run instead of 0, because the failing start has a status of its
        // own.
        ASSERT_EQ(quick.exitStatus, normal.exitStatus) << quick.standardError;
        const std::string late = test::readWholeFile(normal.folder / "late.png");
        ASSERT_FALSE(late.empty());
        EXPECT_NE(test::readWholeFile(normal.folder / "early.png"), late) << "the loading screen takes its time";
        EXPECT_EQ(test::readWholeFile(quick.folder / "early.png"), late);
    }
}

TEST_F(ScriptedHostOptions, TheConfigFileGivesTheDefaultsAndABadLineEndsTheStart) {
    writeConfig("# defaults\nquick-start = yes\n");
    // All three take their picture at 0.5 s, when only a quick start has reached the desktop, so
    // the picture tells whether the setting took effect.
    const test::ShellRun configured = run("wait 0.5\nscreenshot early.png\n", {});
    const test::ShellRun without = run("wait 0.5\nscreenshot early.png\n", {"--no-config"});
    const test::ShellRun quick = run("wait 0.5\nscreenshot early.png\n", {"--quick-start"});
    ASSERT_EQ(configured.exitStatus, 0) << configured.standardError;
    EXPECT_EQ(test::readWholeFile(configured.folder / "early.png"), test::readWholeFile(quick.folder / "early.png"));
    EXPECT_NE(test::readWholeFile(without.folder / "early.png"), test::readWholeFile(quick.folder / "early.png"));

    const fs::path file = configHome / "tessarin" / "tessarin.conf";
    // 101 is one above the upper limit, and it stands on the second line, which the message must
    // name.
    writeConfig("quick-start = yes\nvolume = 101\n");
    const test::ShellRun bad = run("", {});
    EXPECT_EQ(bad.exitStatus, 2);
    EXPECT_EQ(bad.standardError,
              "tessarin: " + file.string() + ", line 2: --volume takes a whole number from 0 to 100\n");
    // The bad file is still there, so status 0 shows that it was not read.
    EXPECT_EQ(run("", {"--no-config"}).exitStatus, 0);
    // A file named explicitly must exist, whereas the volume test runs without any config at the
    // default place.
    const test::ShellRun missing = run("", {"--config", (configHome / "none.conf").string()});
    EXPECT_EQ(missing.exitStatus, 2);
    EXPECT_EQ(missing.standardError,
              "tessarin: cannot read the config file " + (configHome / "none.conf").string() + "\n");
}

}  // namespace
