// The desktop through the real binary: its layout, clicks on links and on
// the start menu, the tune, the clock, and many changes of screen.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "support/fixture_drive.h"
#include "support/many_rounds.h"
#include "support/png_reader.h"
#include "support/run_shell.h"
#include "support/screen_text.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

class ScriptedDesktop : public ::testing::Test {
protected:
    ScriptedDesktop() : driveFolder(test::makeTempFolder("desktop-drive")) {
        drive.readableFont = true;
        // Every link runs C:\MARK.SH with its slot number, which the script
        // appends to marks.txt beside itself.
        for (int slot : {1, 9, 10, 11, 40})
            drive.links[slot] = test::linkFile(slot == 1 ? "One" : "Link" + std::to_string(slot), "C:\\",
                                               "C:\\MARK.SH " + std::to_string(slot));
    }
    ~ScriptedDesktop() override { fs::remove_all(driveFolder); }

    test::ShellRun run(const std::string& script, std::vector<std::string> extra = {}) {
        writeDrive();
        return test::runShell(driveFolder, script, extra);
    }
    void writeDrive() {
        drive.writeTo(driveFolder);
        std::ofstream(driveFolder / "MARK.SH") << "#!/bin/sh\necho \"$1\" >> \"$(dirname \"$0\")/marks.txt\"\n";
        chmod((driveFolder / "MARK.SH").c_str(), 0755);
    }
    host::RgbImage shot(const test::ShellRun& r, const std::string& name) {
        auto image = test::readPng(r.folder / name);
        EXPECT_TRUE(image.has_value()) << name;
        return image.value_or(host::RgbImage{640, 480, std::vector<std::uint8_t>(640 * 480 * 3)});
    }
    std::string marks() const { return test::readWholeFile(driveFolder / "marks.txt"); }

    fs::path driveFolder;
    test::FixtureDrive drive;
};

// The desktop is up about 4 s after the start (72 ticks of loading).
constexpr const char* kAfterStartUp = "wait 5\n";

TEST_F(ScriptedDesktop, Layout) {
    auto r = run(std::string(kAfterStartUp) + "screenshot desk.png\n", {"--clock", "09:05:00"});
    ASSERT_EQ(r.exitStatus, 0) << r.standardError;
    host::RgbImage image = shot(r, "desk.png");
    test::expectPixels(image, {
        {1, 1, 0, "title bar outline"},      {639, 21, 0, "title bar outline"},
        {2, 2, 15, "title bar light"},       {638, 10, 8, "title bar shadow"},
        {300, 15, 7, "title bar face"},      {0, 0, 3, "desktop above the title bar"},
        {0, 24, 0, "slot 1 outline"},        {142, 46, 0, "slot 1 outline"},
        {1, 30, 15, "slot 1 light edge"},    {141, 30, 8, "slot 1 shadow edge"},
        {100, 40, 7, "slot 1 face"},         {1, 230, 15, "slot 9"},
        {1, 255, 15, "slot 10"},             {161, 30, 15, "slot 11"},
        {481, 255, 15, "slot 40"},           {622, 271, 0, "slot 40 outline"},
        {623, 271, 3, "right of slot 40"},   {50, 55, 3, "free slot 2"},
        {200, 200, 3, "desktop"},            {50, 390, 3, "no start menu"},
        {0, 454, 0, "Start outline"},        {1, 460, 15, "Start light"},
        {104, 454, 0, "taskbar outline"},    {105, 470, 15, "taskbar light"},
        {596, 470, 8, "taskbar shadow"},     {598, 470, 3, "gap before the clock"},
        {599, 454, 0, "clock outline"},      {600, 460, 15, "clock light"},
    });

    EXPECT_EQ(test::readCodeText(image, 14, 26, 0), "One");
    EXPECT_EQ(test::readCodeText(image, 14, 251, 0), "Link10");
    EXPECT_EQ(test::readCodeText(image, 11, 457, 0), "Start");
    EXPECT_EQ(test::readCodeText(image, 604, 457, 0), "09:05");
    EXPECT_EQ(test::readCodeText(image, 110, 458, 5), "Tessarin 2000");
    EXPECT_EQ(test::readCodeText(image, 225, 2, 5).substr(0, 15), "T e s s a r i n");
}

TEST_F(ScriptedDesktop, EachLinkRunsItsOwnCommandAndTheDesktopComesBack) {
    auto r = run(std::string(kAfterStartUp) +
                     "click 50 235\nwait 1\nclick 50 260\nwait 1\nclick 200 35\nwait 1\nscreenshot after.png\n",
                 {"--clock", "09:05:00"});
    ASSERT_EQ(r.exitStatus, 0) << r.standardError;
    EXPECT_EQ(marks(), "9\n10\n11\n");
    host::RgbImage image = shot(r, "after.png");
    EXPECT_EQ(test::readCodeText(image, 14, 26, 0), "One");
    EXPECT_EQ(test::paletteIndexAt(image, 300, 15), 7);
}

// The title a window would have, said with --verbose: the link's caption
// while its program runs, the program's name alone once the desktop is back.
TEST_F(ScriptedDesktop, WhileALinksProgramRunsTheTitleNamesIt) {
    drive.links[1] = test::linkFile("Terminal", "C:\\", "C:\\MARK.SH 1");
    auto r = run(std::string(kAfterStartUp) + "click 50 35\nwait 1\n", {"--verbose"});
    ASSERT_EQ(r.exitStatus, 0) << r.standardError;
    EXPECT_EQ(marks(), "1\n");
    EXPECT_EQ(r.standardError,
              "tessarin: the window's title: Tessarin 2000 \u2014 Terminal is running; the desktop waits until it "
              "ends\n"
              "tessarin: the window's title: Tessarin 2000\n");
}

TEST_F(ScriptedDesktop, ThePressedLookLastsUntilTheRelease) {
    auto r = run(std::string(kAfterStartUp) +
                     "move 50 35\ndown\nwait 0.5\nscreenshot down.png\nmove 400 300\nwait 0.5\n"
                     "screenshot outside.png\nup\nwait 0.5\nscreenshot up.png\n");
    ASSERT_EQ(r.exitStatus, 0) << r.standardError;
    // Pressed: dark top-left edges, caption one pixel right and down; the
    // release outside the button still launches it.
    host::RgbImage down = shot(r, "down.png");
    EXPECT_EQ(test::paletteIndexAt(down, 1, 30), 8);
    EXPECT_EQ(test::readCodeText(down, 15, 27, 0), "One");
    EXPECT_EQ(test::paletteIndexAt(shot(r, "outside.png"), 1, 30), 8);
    EXPECT_EQ(marks(), "1\n");
}

TEST_F(ScriptedDesktop, AMissingLinkDirectoryEndsTheShell) {
    drive.links[9] = test::linkFile("Nowhere", "C:\\NOWHERE", "C:\\MARK.SH 9");
    auto r = run(std::string(kAfterStartUp) + "click 50 235\nwait 1\nkey x\nwait 1\n");
    EXPECT_EQ(r.exitStatus, 1);
    // Standard error also names the directory, as DOS path and host path.
    EXPECT_EQ(r.standardError,
              "tessarin: Path not found in LaunchLink: C:\\NOWHERE (" + (driveFolder / "NOWHERE").string() + ")\n" +
                  test::checkDriveHint(driveFolder));
    EXPECT_EQ(marks(), "");
}

TEST_F(ScriptedDesktop, ALinkWhoseProgramCannotStartIsSeen) {
    drive.links[9] = test::linkFile("Nothing", "C:\\", "x-no-such-program --now");
    drive.links[10] = test::linkFile("Failing", "C:\\", "C:\\FAIL.SH");
    writeDrive();
    std::ofstream(driveFolder / "FAIL.SH") << "#!/bin/sh\necho giving up\nexit 3\n";
    chmod((driveFolder / "FAIL.SH").c_str(), 0755);
    // The interpreter's message stays on the screen until a key (or 5 s of
    // virtual time); the key goes no further, and the desktop comes back.
    auto r = test::runShell(driveFolder, std::string(kAfterStartUp) +
                                             "click 50 235\nwait 4\nscreenshot held.png\nkey esc\nwait 1\n"
                                             "screenshot back.png\nclick 50 235\nwait 6\nscreenshot timed.png\n"
                                             "click 50 260\nwait 1\nscreenshot ran.png\n");
    ASSERT_EQ(r.exitStatus, 0) << r.standardError;
    const std::string link9 = "C:\\TESSARIN\\desktop\\9.lnk (" + (driveFolder / "TESSARIN" / "desktop" / "9.lnk").string() +
                              ") line 4: ";
    const std::string link10 = "C:\\TESSARIN\\desktop\\10.lnk (" +
                               (driveFolder / "TESSARIN" / "desktop" / "10.lnk").string() + ") line 4: ";
    EXPECT_EQ(r.standardError, "tessarin: " + link9 + "x-no-such-program --now: Bad command or file name\n" +
                                   "tessarin: " + link9 + "x-no-such-program --now: Bad command or file name\n" +
                                   "tessarin: " + link10 + "C:\\FAIL.SH: giving up (exit status 3)\n");
    EXPECT_NE(r.textOut.find("Bad command or file name\n"), std::string::npos) << r.textOut;
    // Held: the message's black text cells over the title bar at the top
    // left; then the title bar again, the Esc not taken for the shutdown
    // dialog. A program that ran and failed is not held.
    auto blackInTitleBar = [&](const char* name) {
        const host::RgbImage image = shot(r, name);
        int black = 0;
        for (int y = 3; y <= 14; ++y)
            for (int x = 3; x <= 180; ++x) black += test::paletteIndexAt(image, x, y) == 0;
        return black;
    };
    EXPECT_GT(blackInTitleBar("held.png"), 1000);
    for (const char* name : {"back.png", "timed.png", "ran.png"}) EXPECT_EQ(blackInTitleBar(name), 0) << name;
}

TEST_F(ScriptedDesktop, TheStartMenuOpensAndStaysAndBlaBlaBlaPlaysTheTune) {
    auto r = run(std::string(kAfterStartUp) +
                     "click 50 465\nwait 0.5\nscreenshot open.png\nclick 50 465\nwait 0.5\nscreenshot again.png\n"
                     "click 50 415\nwait 2\nscreenshot tune.png\n",
                 {"--audio-out", "audio.wav"});
    ASSERT_EQ(r.exitStatus, 0) << r.standardError;
    for (const char* name : {"open.png", "again.png", "tune.png"}) {
        host::RgbImage image = shot(r, name);
        EXPECT_EQ(test::readCodeText(image, 6, 381, 0), "Sound settings") << name;
        EXPECT_EQ(test::readCodeText(image, 8, 406, 0), "Bla bla bla") << name;
        EXPECT_EQ(test::readCodeText(image, 10, 431, 0), "Quit") << name;
        EXPECT_EQ(test::paletteIndexAt(image, 300, 15), 7) << name;
        EXPECT_EQ(test::readCodeText(image, 14, 26, 0), "One") << name;
    }
    // The capture holds 13 notes of 62.5 ms, each sounding 7/8 of it.
    std::string wav = test::readWholeFile(r.folder / "audio.wav");
    ASSERT_GT(wav.size(), 44u);
    const auto* samples = reinterpret_cast<const std::int16_t*>(wav.data() + 44);
    const std::size_t frames = (wav.size() - 44) / 4;
    int notes = 0;
    bool sounding = false;
    std::size_t quiet = 0;
    for (std::size_t i = 0; i < frames; ++i) {
        bool loud = samples[2 * i] != 0;
        if (loud && !sounding && quiet > 100) ++notes;
        if (loud && !sounding && notes == 0) ++notes;
        quiet = loud ? 0 : quiet + 1;
        sounding = loud || (sounding && quiet < 100);
    }
    EXPECT_EQ(notes, 13);
}

TEST_F(ScriptedDesktop, TheClockIsRedrawnAtTheFullMinute) {
    auto r = run("wait 10.5\nscreenshot minute.png\n", {"--clock", "12:00:50"});
    ASSERT_EQ(r.exitStatus, 0) << r.standardError;
    EXPECT_EQ(test::readCodeText(shot(r, "minute.png"), 604, 457, 0), "12:01");
}

TEST_F(ScriptedDesktop, TenThousandChangesOfScreenLeaveNoTrace) {
    // Each click on Start goes from the main loop to the start menu and back;
    // a click that changes nothing lands on the empty desktop. Every hundredth
    // round of both runs also has a "g": from the desktop to the sound settings
    // dialog, whose Esc comes back through ReturnToDesktop.
    writeDrive();
    const test::RoundsScript script{kAfterStartUp,
                                    [](int round, bool changesScreen) {
                                        std::string actions = round % 100 == 99 ? test::quickKey("g") + test::quickKey("esc") : "";
                                        return actions + (changesScreen ? test::quickClick(50, 465)
                                                                        : test::quickClick(300, 300));
                                    },
                                    "screenshot end.png\n"};
    const test::RoundsRuns runs = test::runManyRounds(driveFolder, script);
    EXPECT_TRUE(test::leftNoTrace(runs));
    EXPECT_EQ(test::readCodeText(shot(runs.many, "end.png"), 14, 26, 0), "One");
}

}  // namespace
