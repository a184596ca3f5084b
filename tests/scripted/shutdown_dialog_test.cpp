// The shutdown dialog through the real binary: its layout, the cross moved
// by keys and clicks, the stored choice, the five ways out, and many opens
// and cancels in a row.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "sound/wave_bytes.h"
#include "support/fixture_drive.h"
#include "support/screen_text.h"
#include "support/many_rounds.h"
#include "support/png_reader.h"
#include "support/run_shell.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// Every colour of the scheme different, so that each element shows whose
// colour it was drawn in.
struct Scheme {
    int desktop = 3, titleBar = 1, titleText = 14, buttonText = 4, face = 7, light = 15, shadow = 8, dialog = 2,
        dialogText = 0, boxFace = 11, boxLight = 13, boxShadow = 5;
};

std::string settingsFile(const Scheme& s, const std::string& soundDevice) {
    std::ostringstream text;
    text << "[colours]\r\n";
    for (int colour : {s.desktop, s.titleBar, s.titleText, s.buttonText, s.face, s.light, s.shadow, s.dialog,
                       s.dialogText, s.boxFace, s.boxLight, s.boxShadow})
        text << colour << "\r\n";
    text << "[end colours]\r\n[sound]\r\n" << soundDevice << "\r\n[end sound]\r\n";
    return text.str();
}

// The desktop is up about 4 s after the start (72 ticks of loading).
constexpr const char* kAfterStartUp = "wait 5\n";
constexpr const char* kOpen = "key esc\nwait 0.3\n";
constexpr const char* kClickYes = "click 225 205\nwait 0.1\n";
constexpr const char* kClickCancel = "click 385 205\nwait 0.1\n";
constexpr int kBoxTops[5] = {0, 75, 100, 132, 165};

class ScriptedShutdown : public ::testing::Test {
protected:
    ScriptedShutdown() : driveFolder(test::makeMemoryFolder("shutdown-drive")) {
        drive.readableFont = true;
        drive.settings = settingsFile(scheme, "0");
    }
    ~ScriptedShutdown() override { fs::remove_all(driveFolder); }

    // The speaker player and the two power commands are scripts that note
    // their arguments, and what "tsx.ini" held when they ran, in marks.txt
    // at the drive's root. pc1 and pc2 stand in the root, the current
    // directory at start.
    test::ShellRun run(const std::string& script, std::vector<std::string> extra = {}) {
        writeDrive();
        return test::runShell(driveFolder, script, extra);
    }
    void writeDrive() {
        drive.writeTo(driveFolder);
        // A short start sound and half a second of quit sound, for the card.
        std::ofstream(driveFolder / "TESSARIN" / "dat1.cfg", std::ios::binary)
            << test::waveFile({}, test::sineSamples(440, 11025, 0.1));
        std::ofstream(driveFolder / "TESSARIN" / "dat2.cfg", std::ios::binary)
            << test::waveFile({}, test::sineSamples(880, 11025, 0.5));
        writeScript(driveFolder / "TESSARIN" / "pc",
                    "d=$(dirname \"$0\")\necho \"pc $* tsx=$(head -c 1 \"$d/tsx.ini\")\" >> \"$d/../marks.txt\"\n");
        for (const char* name : {"pc1", "pc2"})
            writeScript(driveFolder / name, std::string("d=$(dirname \"$0\")\necho \"") + name +
                                                " tsx=$(head -c 1 \"$d/TESSARIN/tsx.ini\")\" >> \"$d/marks.txt\"\n"
                                                "echo " + name + " was here\n");
    }
    static void writeScript(const fs::path& path, const std::string& body) {
        std::ofstream(path) << "#!/bin/sh\n" << body;
        chmod(path.c_str(), 0755);
    }
    host::RgbImage shot(const test::ShellRun& r, const std::string& name) {
        auto image = test::readPng(r.folder / name);
        EXPECT_TRUE(image.has_value()) << name;
        return image.value_or(host::RgbImage{640, 480, std::vector<std::uint8_t>(640 * 480 * 3)});
    }
    std::string marks() const { return test::readWholeFile(driveFolder / "marks.txt"); }
    std::string storedChoice() const { return test::readWholeFile(driveFolder / "TESSARIN" / "tsx.ini"); }

    // The boxes (1 to 4) that show a cross in black.
    std::string crosses(const host::RgbImage& image) const {
        std::string marked;
        for (int box = 1; box <= 4; ++box) {
            const int top = kBoxTops[box];
            int ink = 0;
            for (int i = 0; i <= 18; ++i)
                ink += (test::paletteIndexAt(image, 201 + i, top + 1 + i) == 0) +
                       (test::paletteIndexAt(image, 219 - i, top + 1 + i) == 0);
            EXPECT_TRUE(ink == 0 || ink == 38) << "box " << box << " half marked";
            if (ink > 0) marked += std::to_string(box);
        }
        return marked;
    }
    bool onDesktop(const host::RgbImage& image) const {
        return test::paletteIndexAt(image, 300, 15) == scheme.face &&
               test::paletteIndexAt(image, 300, 100) == scheme.desktop;
    }
    bool inDialog(const host::RgbImage& image) const {
        return test::paletteIndexAt(image, 300, 40) == scheme.titleBar &&
               test::paletteIndexAt(image, 480, 230) == scheme.dialog;
    }

    Scheme scheme;
    fs::path driveFolder;
    test::FixtureDrive drive;
};

using test::ColumnGap;

std::string readText(const host::RgbImage& image, int x, int y, int colour, ColumnGap gap = ColumnGap::None) {
    return test::readDialogText(image, x, y, colour, gap);
}

TEST_F(ScriptedShutdown, Layout) {
    auto r = run(std::string(kAfterStartUp) + kOpen + "move 600 400\nwait 0.1\nscreenshot dialog.png\n");
    ASSERT_EQ(r.exitStatus, 0) << r.standardError;
    host::RgbImage image = shot(r, "dialog.png");
    auto at = [&](int x, int y) { return test::paletteIndexAt(image, x, y); };
    const Scheme& s = scheme;
    test::expectPixels(image, {
        {0, 0, s.desktop, "background, where the title bar was"},
        {300, 300, s.desktop, "background, where the links were"},
        {50, 465, s.desktop, "background, where the Start button was"},
        {174, 100, s.desktop, "left of the window"},
        {496, 100, s.desktop, "right of the window"},
        {300, 31, s.desktop, "above the window"},
        {300, 241, s.desktop, "below the window"},
        {175, 32, s.dialog, "window corner"},
        {495, 240, s.dialog, "window corner"},
        {176, 40, s.dialog, "window left of the title bar"},
        {494, 40, s.dialog, "window right of the title bar"},
        {300, 53, s.dialog, "window below the title bar"},
        {177, 34, s.titleBar, "title bar corner"},
        {493, 52, s.titleBar, "title bar corner"},
        {210, 85, s.boxFace, "box 1 face"},
        {200, 85, s.boxShadow, "box 1 left edge"},
        {210, 75, s.boxShadow, "box 1 top edge"},
        {220, 85, s.boxLight, "box 1 right edge"},
        {210, 95, s.boxLight, "box 1 bottom edge"},
        {199, 85, s.dialog, "no outline around box 1"},
        {221, 85, s.dialog, "no outline around box 1"},
        {200, 110, s.boxShadow, "box 2 left edge"},
        {220, 142, s.boxLight, "box 3 right edge"},
        {210, 185, s.boxLight, "box 4 bottom edge"},
        {199, 194, 0, "Yes outline"},
        {251, 216, 0, "Yes outline"},
        {200, 205, s.light, "Yes left edge"},
        {250, 205, s.shadow, "Yes right edge"},
        {240, 210, s.face, "Yes face"},
        {349, 194, 0, "Cancel outline"},
        {426, 216, 0, "Cancel outline"},
        {425, 205, s.shadow, "Cancel right edge"},
        {410, 210, s.face, "Cancel face"},
    });

    EXPECT_EQ(readText(image, 180, 34, s.titleText, ColumnGap::Title), "Do you want to:");
    EXPECT_EQ(readText(image, 230, 75, s.dialogText), "Shutdown the computer?");
    EXPECT_EQ(readText(image, 230, 100, s.dialogText), "Restart the computer?");
    EXPECT_EQ(readText(image, 230, 125, s.dialogText), "Shutdown the computer");
    EXPECT_EQ(readText(image, 230, 140, s.dialogText), "to MS-DOS/Windows/etc. ?");
    EXPECT_EQ(readText(image, 230, 165, s.dialogText), "Restart Tessarin?");
    // Captions at x = left + width / 5 + captionDx, y = top + 20 / 3 - 6.
    EXPECT_EQ(readText(image, 210, 196, s.buttonText), "Yes");
    EXPECT_EQ(readText(image, 360, 196, s.buttonText), "Cancel");
    // The fixture drive stores choice 3; the other boxes show their face.
    EXPECT_EQ(crosses(image), "3");
    EXPECT_EQ(at(203, 78), s.boxFace);
}

// A press and release that reach the machine together (one batch of window
// events, one moment of the script) are a click all the same.
TEST_F(ScriptedShutdown, QuickClicksOnStartAndQuitOpenTheDialog) {
    std::string quickClicks = kAfterStartUp;
    for (int i = 0; i < 5; ++i) {
        quickClicks += "move 50 465\ndown\nup\nwait 0.3\nmove 50 440\ndown\nup\nwait 0.3\n";
        quickClicks += "screenshot open" + std::to_string(i) + ".png\n";
        quickClicks += "move 385 205\ndown\nup\nwait 0.3\n";  // Cancel
        quickClicks += "screenshot closed" + std::to_string(i) + ".png\n";
    }
    auto r = run(quickClicks);
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(inDialog(shot(r, "open" + std::to_string(i) + ".png"))) << "click " << i;
        EXPECT_TRUE(onDesktop(shot(r, "closed" + std::to_string(i) + ".png"))) << "click " << i;
    }
}

TEST_F(ScriptedShutdown, TheCrossFollowsKeysAndClicks) {
    auto r = run(std::string(kAfterStartUp) +
                 "click 50 465\nwait 0.3\nclick 50 440\nwait 0.3\n"  // Start, then Quit
                 "screenshot three.png\nkey 1\nwait 0.1\nscreenshot one.png\n"
                 "key 7\nkey a\nwait 0.1\nscreenshot still-one.png\n"
                 "click 210 110\nwait 0.1\nscreenshot two.png\n"
                 "move 210 111\ndown\nwait 0.3\nscreenshot held.png\nup\nwait 0.1\nscreenshot released.png\n"
                 "move 205 180\ndown\nwait 0.1\nmove 600 400\nwait 0.1\nup\nwait 0.1\nscreenshot four.png\n"
                 "key 3\nwait 0.1\nscreenshot three-again.png\n");
    ASSERT_EQ(r.exitStatus, 0) << r.standardError;
    ASSERT_TRUE(inDialog(shot(r, "three.png"))) << "Quit opens the dialog";
    struct Step {
        const char* shot;
        const char* crosses;
    };
    // A held press on the selected box has wiped its cross; the release
    // brings it back. A press that ends outside the box still selects it.
    for (Step step : {Step{"three.png", "3"}, Step{"one.png", "1"}, Step{"still-one.png", "1"},
                      Step{"two.png", "2"}, Step{"held.png", ""}, Step{"released.png", "2"}, Step{"four.png", "4"},
                      Step{"three-again.png", "3"}}) {
        host::RgbImage image = shot(r, step.shot);
        EXPECT_EQ(crosses(image), step.crosses) << step.shot;
        EXPECT_TRUE(inDialog(image)) << step.shot;
        // Where a cross was erased the face is whole again.
        for (int box = 1; box <= 4; ++box) {
            if (std::string(step.crosses).find(char('0' + box)) != std::string::npos) continue;
            EXPECT_EQ(test::paletteIndexAt(image, 210, kBoxTops[box] + 10), scheme.boxFace) << step.shot;
        }
    }
    EXPECT_EQ(storedChoice(), "3\r\n") << "choosing is not confirming";
}

struct Confirmed {
    const char* name;
    const char* initial;  // tsx.ini at start
    const char* keys;     // choosing and confirming
    const char* stored;   // tsx.ini afterwards
    const char* marks;    // speaker player and power commands, in order
    bool ends;            // the program ends (else the shell restarts)
};
void PrintTo(const Confirmed& c, std::ostream* out) { *out << c.name; }

class ScriptedChoice : public ScriptedShutdown, public ::testing::WithParamInterface<Confirmed> {};

// The speaker player's line for the quit sound ends in /s:80, after the
// start sound's line without the option; each notes what "tsx.ini" held.
TEST_P(ScriptedChoice, IsStoredThenCarriedOut) {
    drive.settings = settingsFile(scheme, "1");
    const Confirmed& c = GetParam();
    drive.choice = std::string(c.initial) + "\r\n";
    auto r = run(std::string(kAfterStartUp) + kOpen + c.keys + "wait 6\nscreenshot later.png\n",
                 {"--final-screenshot", "final.png"});
    EXPECT_EQ(r.exitStatus, 0) << r.standardError;
    EXPECT_EQ(storedChoice(), c.stored);
    // The choice took the old file's place: no temporary file is left beside it.
    for (const auto& entry : fs::directory_iterator(driveFolder / "TESSARIN"))
        EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();
    const std::string dat1 = (driveFolder / "TESSARIN" / "dat1.cfg").string();
    const std::string dat2 = (driveFolder / "TESSARIN" / "dat2.cfg").string();
    std::string expected = "pc " + dat1 + " tsx=" + c.initial + "\n";
    for (const char* mark = c.marks; *mark; ++mark) {
        switch (*mark) {
            case 'q': expected += "pc " + dat2 + " /s:80 tsx=" + c.stored[0] + "\n"; break;
            case 's': expected += "pc " + dat1 + " tsx=" + c.stored[0] + "\n"; break;
            case '1': expected += std::string("pc1 tsx=") + c.stored[0] + "\n"; break;
            case '2': expected += std::string("pc2 tsx=") + c.stored[0] + "\n"; break;
        }
    }
    EXPECT_EQ(marks(), expected);
    if (c.ends) {
        EXPECT_FALSE(fs::exists(r.folder / "later.png")) << "the program went on after the choice";
        EXPECT_TRUE(inDialog(shot(r, "final.png")));
    } else {
        EXPECT_TRUE(onDesktop(shot(r, "later.png")));
    }
}

const Confirmed kConfirmed[] = {
    {"SwitchOffByYes", "0", "key 1\nwait 0.1\nclick 225 205\nwait 0.1\n", "1\r\n", "q1", true},
    {"RestartTheComputerByEsc", "0", "key 2\nwait 0.1\nkey esc\n", "2\r\n", "q2", true},
    {"LeaveTheShellByEsc", "3", "key esc\n", "3\r\n", "q", true},
    {"LeaveTheShellByClickAndYes", "0", "click 210 142\nwait 0.1\nclick 225 205\n", "3\r\n", "q", true},
    // The shell's restart plays the start sound again, not the quit sound.
    {"RestartTheShellByEsc", "0", "key 4\nwait 0.1\nkey esc\n", "4\r\n", "s", false},
};
INSTANTIATE_TEST_SUITE_P(Shutdown, ScriptedChoice, ::testing::ValuesIn(kConfirmed),
                         [](const auto& instance) { return std::string(instance.param.name); });

TEST_F(ScriptedShutdown, OnTheSoundCardTheQuitSoundFollowsTheFlash) {
    drive.settings = settingsFile(scheme, "2");
    // Esc at 5.3 s: the line flashes for half a second, then half a second
    // of the quit sound plays in graphics mode and the shell ends.
    auto r = run(std::string(kAfterStartUp) + kOpen + "key esc\nwait 3\n",
                 {"--audio-out", "audio.wav", "--final-screenshot", "final.png"});
    ASSERT_EQ(r.exitStatus, 0) << r.standardError;
    const std::string wav = test::readWholeFile(r.folder / "audio.wav");
    auto loudFrames = [&](double fromSeconds, double toSeconds) {
        int loud = 0;
        for (std::size_t frame = static_cast<std::size_t>(fromSeconds * 44100);
             frame < static_cast<std::size_t>(toSeconds * 44100) && 44 + 4 * frame + 1 < wav.size(); ++frame)
            loud += wav[44 + 4 * frame] != 0 || wav[44 + 4 * frame + 1] != 0;
        return loud;
    };
    EXPECT_EQ(loudFrames(5.3, 5.8), 0) << "sound during the flash";
    EXPECT_NEAR(loudFrames(5.8, 7.5), 0.5 * 44100, 0.1 * 44100);
    EXPECT_TRUE(inDialog(shot(r, "final.png")));
}

TEST_F(ScriptedShutdown, ThePowerCommandsOutputIsShownAndTheShellEnds) {
    auto r = run(std::string(kAfterStartUp) + kOpen + "key 2\nwait 0.1\nkey esc\nwait 3\n");
    EXPECT_EQ(r.exitStatus, 0) << r.standardError;
    EXPECT_NE(r.textOut.find("pc2 was here"), std::string::npos) << r.textOut;
    EXPECT_EQ(marks(), "pc2 tsx=2\n");
}

TEST_F(ScriptedShutdown, PowerCommandsNotSetUpSaySoOnTheTerminal) {
    // The real pc1 and pc2, without a power.ini beside them.
    for (const char* name : {"pc1", "pc2"}) {
        SCOPED_TRACE(name);
        writeDrive();
        fs::copy_file(fs::path(TESSARIN_BUILD_DIR "/tools/power_commands") / name, driveFolder / name,
                      fs::copy_options::overwrite_existing);
        const bool off = name == std::string("pc1");
        auto r = test::runShell(driveFolder, std::string(kAfterStartUp) + kOpen + (off ? "key 1" : "key 2") +
                                                 "\nwait 0.1\nkey esc\nwait 3\n");
        // The shell itself ends as the dialog says, with status 0.
        EXPECT_EQ(r.exitStatus, 0);
        const std::string said = std::string(name) + ": " + (off ? "switching off" : "restarting") +
                                 " is not configured: put a line " + (off ? "off" : "restart") + "=COMMAND (for example " +
                                 (off ? "off=systemctl poweroff" : "restart=systemctl reboot") + ") into " +
                                 (fs::canonical(driveFolder) / "power.ini").string();
        // The screen has the line too (wrapped at 80 columns).
        EXPECT_NE(r.textOut.find(said.substr(0, 80)), std::string::npos) << r.textOut;
        EXPECT_EQ(r.standardError, "tessarin: " + std::string(name) + ": " + said + " (exit status 3)\n");
    }
}

TEST_F(ScriptedShutdown, AfterALinkHasChangedTheDirectoryThePowerCommandIsStillFound) {
    // The commands are run by their bare names; the current directory is the
    // link's now, and the root of C: where they are kept is on the PATH.
    drive.links[1] = test::linkFile("Here", "C:\\TESSARIN", "echo hello");
    auto r = run(std::string(kAfterStartUp) + "click 50 35\nwait 1\n" + kOpen + "key 1\nwait 0.1\nkey esc\nwait 3\n");
    EXPECT_EQ(r.exitStatus, 0) << r.standardError;
    EXPECT_EQ(r.textOut.find("Bad command or file name"), std::string::npos) << r.textOut;
    EXPECT_EQ(marks(), "pc1 tsx=1\n");
    EXPECT_EQ(storedChoice(), "1\r\n");
}

TEST_F(ScriptedShutdown, CancelReturnsToTheDesktopAndKeepsTheFile) {
    auto r = run(std::string(kAfterStartUp) + kOpen + "key 1\nwait 0.1\n" + kClickCancel + "wait 0.3\n" +
                 "screenshot desktop.png\n" + kOpen + "screenshot again.png\n" + kClickCancel +
                 "wait 0.3\nscreenshot desktop-again.png\n");
    ASSERT_EQ(r.exitStatus, 0) << r.standardError;
    EXPECT_TRUE(onDesktop(shot(r, "desktop.png")));
    EXPECT_TRUE(onDesktop(shot(r, "desktop-again.png")));
    // The choice made before the cancel stays selected while the shell runs.
    EXPECT_EQ(crosses(shot(r, "again.png")), "1");
    EXPECT_EQ(storedChoice(), "3\r\n");
    EXPECT_EQ(marks(), "");
}

TEST_F(ScriptedShutdown, WithoutAStoredChoiceYesAndEscWaitForABox) {
    // Without a line end, so that rewriting the file would show.
    drive.choice = "0";
    const std::string ignored = std::string(kAfterStartUp) + kOpen + "screenshot none.png\nkey esc\nwait 1\n" +
                                kClickYes + "wait 1\nscreenshot still.png\n";
    auto r = run(ignored);
    ASSERT_EQ(r.exitStatus, 0) << r.standardError;
    EXPECT_EQ(crosses(shot(r, "none.png")), "");
    host::RgbImage still = shot(r, "still.png");
    EXPECT_TRUE(inDialog(still));
    EXPECT_EQ(crosses(still), "");
    EXPECT_EQ(readText(still, 230, 75, scheme.dialogText), "Shutdown the computer?");
    EXPECT_EQ(storedChoice(), "0");
    EXPECT_EQ(marks(), "");

    auto chosen = run(ignored + "click 210 110\nwait 0.1\nkey esc\nwait 3\n");
    EXPECT_EQ(chosen.exitStatus, 0) << chosen.standardError;
    EXPECT_EQ(marks(), "pc2 tsx=2\n");
    EXPECT_EQ(storedChoice(), "2\r\n");
}

struct Flash {
    const char* name;
    int dialogText;
    int highlight;
};
void PrintTo(const Flash& f, std::ostream* out) { *out << f.name; }

class ScriptedFlash : public ScriptedShutdown, public ::testing::WithParamInterface<Flash> {};

// The confirmed line, and only it, changes colour for half a second; then
// the shell restarts from an empty progress bar.
TEST_P(ScriptedFlash, TheConfirmedLineFlashesInTheHighlightColour) {
    scheme.dialogText = GetParam().dialogText;
    drive.settings = settingsFile(scheme, "0");
    auto r = run(std::string(kAfterStartUp) + kOpen + "key 4\nwait 0.1\nkey esc\nwait 0.3\nscreenshot flash.png\n" +
                 "wait 0.5\nscreenshot restart.png\n");
    ASSERT_EQ(r.exitStatus, 0) << r.standardError;
    host::RgbImage flash = shot(r, "flash.png");
    const int highlight = GetParam().highlight;
    EXPECT_EQ(readText(flash, 230, 165, highlight), "Restart Tessarin?");
    EXPECT_EQ(readText(flash, 230, 75, scheme.dialogText), "Shutdown the computer?");
    EXPECT_EQ(readText(flash, 230, 140, scheme.dialogText), "to MS-DOS/Windows/etc. ?");

    host::RgbImage restart = shot(r, "restart.png");
    auto at = [&](int x, int y) { return test::paletteIndexAt(restart, x, y); };
    EXPECT_EQ(at(5, 5), 7) << "the loading panel";
    EXPECT_EQ(at(20, 15), 12) << "the bar starts at the trough's left end";
    EXPECT_EQ(at(60, 15), 7) << "and has only begun";
    EXPECT_EQ(at(300, 100), 0);
}

TEST_F(ScriptedShutdown, BothLinesOfTheThirdChoiceFlash) {
    scheme.dialogText = 15;
    drive.settings = settingsFile(scheme, "0");
    auto r = run(std::string(kAfterStartUp) + kOpen + "key esc\nwait 3\n", {"--final-screenshot", "final.png"});
    ASSERT_EQ(r.exitStatus, 0) << r.standardError;
    host::RgbImage image = shot(r, "final.png");
    EXPECT_EQ(readText(image, 230, 125, 14), "Shutdown the computer");
    EXPECT_EQ(readText(image, 230, 140, 14), "to MS-DOS/Windows/etc. ?");
    EXPECT_EQ(readText(image, 230, 100, 15), "Restart the computer?");
}

const Flash kFlashes[] = {{"WhiteTextFlashesYellow", 15, 14}, {"BlackTextFlashesBlue", 0, 1}};
INSTANTIATE_TEST_SUITE_P(Shutdown, ScriptedFlash, ::testing::ValuesIn(kFlashes),
                         [](const auto& instance) { return std::string(instance.param.name); });

TEST_F(ScriptedShutdown, TheChoiceSurvivesARestartOfTheShell) {
    auto r = run(std::string(kAfterStartUp) + kOpen + "key 4\nwait 0.1\nkey esc\n" + kAfterStartUp + kOpen +
                 "screenshot reopened.png\n");
    ASSERT_EQ(r.exitStatus, 0) << r.standardError;
    EXPECT_EQ(crosses(shot(r, "reopened.png")), "4");
}

TEST_F(ScriptedShutdown, TenThousandOpensAndCancelsLeaveNoTrace) {
    // Each round goes from the desktop to the dialog and back through
    // "Cancel"; a round that changes nothing is an ignored key and a click
    // at the same place on the empty desktop. A click lost on the way would
    // leave the next Esc to confirm the stored choice and end the shell. A
    // black desktop leaves the two whole-screen fills of a round nothing to do.
    scheme.desktop = 0;
    drive.settings = settingsFile(scheme, "0");
    writeDrive();
    const test::RoundsScript script{kAfterStartUp,
                                    [](int, bool changesScreen) {
                                        return test::quickKey(changesScreen ? "esc" : "x") + test::quickClick(385, 205);
                                    },
                                    "wait 0.3\nscreenshot end.png\n"};
    const test::RoundsRuns runs = test::runManyRounds(driveFolder, script);
    EXPECT_TRUE(test::leftNoTrace(runs));
    EXPECT_TRUE(onDesktop(shot(runs.many, "end.png")));
    EXPECT_EQ(storedChoice(), "3\r\n");
}

}  // namespace
