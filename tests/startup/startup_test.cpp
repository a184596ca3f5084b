// The start-up sequence and its readers on small fixture drives.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/dos_services.h"
#include "shared/shell_state.h"
#include "startup/link_files.h"
#include "startup/settings_files.h"
#include "startup/startup_sequence.h"
#include "toolkit/font_renderer.h"
#include "support/fixture_drive.h"
#include "support/shell_fixture.h"

namespace {

// Tests change `drive` first and then call start(), which writes it out and runs the sequence.
// googletest builds a new fixture for each test, so changes to `drive` don't carry over.
class StartUpTest : public test::ShellTest {
protected:
    // Runs the sequence; returns the failure it ended with, if any.
    std::optional<Failure> start() {
        // Written anew at each start, so a second start() in one test also sees the files as
        // `drive` describes them.
        drive.writeTo(drivePath());
        return test::failureOf([] { EXPECT_EQ(RunStartUp(), Screen::ShowDesktop); });
    }
    int at(int x, int y) const { return machine.vga.pixel(x, y); }
    // The right end of the red progress boxes in the trough's row y 15.
    int progressEnd() const {
        int end = -1;
        for (int x = 0; x < 640; ++x)
            if (at(x, 15) == 12) end = x;
        return end;
    }
    test::FixtureDrive drive;
};

TEST_F(StartUpTest, ANormalStartTakesSeventyTwoStepsAndPaintsTheDesktop) {
    // The first slot, a two-digit one and the last; every slot not named here gets a file saying
    // "n".
    drive.links[1] = test::linkFile("Editor", "C:\\", "edit");
    drive.links[10] = test::linkFile("Ten", "C:\\TEN", "ten.exe /x");
    drive.links[40] = test::linkFile("Last", "D:\\", "last");
    machine::Nanoseconds begin = host.now();
    ASSERT_FALSE(start());
    // 72 steps of one tick each.
    const double seconds = static_cast<double>(host.now() - begin) * 1e-9;
    // Two ticks of tolerance let the start fall anywhere within a tick, while a few missing or
    // extra steps still fail the test.
    EXPECT_NEAR(seconds, 72 / machine::kTicksPerSecond, 2 / machine::kTicksPerSecond);
    // The screen is in the desktop colour, the panel gone.
    for (int y = 0; y < 480; y += 7)
        for (int x = 0; x < 640; x += 7) ASSERT_EQ(at(x, y), 3) << x << "," << y;

    EXPECT_TRUE(LinkTable[1].used);
    EXPECT_EQ(LinkTable[1].caption, "Editor");
    EXPECT_EQ(LinkTable[10].directory, "C:\\TEN");
    EXPECT_EQ(LinkTable[10].command, "ten.exe /x");
    EXPECT_TRUE(LinkTable[40].used);
    EXPECT_FALSE(LinkTable[2].used);
    EXPECT_EQ(ColourScheme.desktop, 3);
    EXPECT_EQ(ColourScheme.titleBar, 1);
    EXPECT_EQ(ColourScheme.boxShadow, 7);
    EXPECT_EQ(SoundDevice, "0");
    EXPECT_EQ(PressedBoxId, 3);
    EXPECT_EQ(HomeDir, "C:\\TESSARIN\\");
}

TEST_F(StartUpTest, ARestartResetsOnlyThePressTheLinkCounterAndTheBar) {
    ASSERT_FALSE(start());
    // Each step moves the bar 3 pixels, so a full run ends at 216. The same value after the second
    // run shows that it began at 0 again; running on would give 432.
    EXPECT_EQ(ProgressPos, 72 * 3);
    // What a run leaves when the shutdown dialog restarts the shell.
    PressedButtonId = 5;
    MenuOpen = 1;
    MenuRequest = 1;
    MouseLeft = -1;
    // Without the reset the link counter would run on past 40.
    ASSERT_FALSE(start());
    EXPECT_EQ(PressedButtonId, 0);
    // One past the last slot, 40, where the count stands when all link files have been read.
    EXPECT_EQ(LinkCounter, 41);
    EXPECT_EQ(ProgressPos, 72 * 3);
    EXPECT_EQ(MenuOpen, 1);
    EXPECT_EQ(MenuRequest, 1);
    EXPECT_EQ(MouseLeft, -1);
}

TEST_F(StartUpTest, LinkFirstLinesAreComparedExactly) {
    // This file has no directory or command line. Reading on after the first line would run past
    // its end and fail the start.
    drive.links[2] = "Y\r\nCaption\r\n";     // upper case: free, rest unread
    drive.links[3] = "y \r\n";               // a blank after it: free
    // The command ends at the end of the file instead of at a CR LF and must still arrive whole.
    drive.links[4] = "y\r\nOnly\r\nC:\\\r\ncmd";  // last line without line end
    ASSERT_FALSE(start());
    EXPECT_FALSE(LinkTable[2].used);
    EXPECT_FALSE(LinkTable[3].used);
    EXPECT_TRUE(LinkTable[4].used);
    EXPECT_EQ(LinkTable[4].command, "cmd");
}

TEST_F(StartUpTest, ColourLinesRoundHalvesToEven) {
    drive.settings =
        "junk\r\n[colours]\r\n7.5\r\n6.5\r\n12abc\r\n\r\n  9\r\n&HA\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n[end colours]\r\n";
    ASSERT_FALSE(start());
    EXPECT_EQ(ColourScheme.desktop, 8);
    EXPECT_EQ(ColourScheme.titleBar, 6);
    EXPECT_EQ(ColourScheme.titleText, 12);
    EXPECT_EQ(ColourScheme.buttonText, 0);
    EXPECT_EQ(ColourScheme.face, 9);
    EXPECT_EQ(ColourScheme.light, 10);
    EXPECT_EQ(SoundDevice, "");
}

TEST_F(StartUpTest, ALaterColourSectionWinsAndMisspelledHeadersAreSkipped) {
    drive.settings =
        "[colours]\r\n1\r\n1\r\n1\r\n1\r\n1\r\n1\r\n1\r\n1\r\n1\r\n1\r\n1\r\n1\r\n[end colours]\r\n"
        "[Colours]\r\n[sound] \r\n"
        "[colours]\r\n2\r\n2\r\n2\r\n2\r\n2\r\n2\r\n2\r\n2\r\n2\r\n2\r\n2\r\n2\r\n[end colours]\r\n";
    ASSERT_FALSE(start());
    // The first section sets 1 throughout, so 2 shows that the reader went on past the misspelled
    // headers and let the second section replace it.
    EXPECT_EQ(ColourScheme.desktop, 2);
    EXPECT_EQ(SoundDevice, "");
}

TEST_F(StartUpTest, TheStandardSettingsTakeFortyAndSeventeenSteps) {
    // Boxes are 6 pixels wide and 3 apart: n steps cover 3 (n - 1) + 6 pixels.
    auto stepsDrawn = [&] {
        // Finds the outermost red pixels of the row. From the formula above, last - first is 3 (n
        // - 1) + 5, so 40 steps span 122 and (122 - 5) / 3 + 1 gives 40. Measuring from the first
        // red pixel makes the count independent of where the boxes begin.
        int first = -1, last = -1;
        for (int x = 0; x < 640; ++x)
            if (at(x, 15) == 12) {
                if (first < 0) first = x;
                last = x;
            }
        return first < 0 ? 0 : (last - first - 5) / 3 + 1;
    };
    // Takes the stages of the start-up one at a time, to count their boxes separately. HomeDir has
    // to be read from the pointer file before LoadFont, whose path is built from it.
    ASSERT_FALSE(test::failureOf([&] {
        drive.writeTo(drivePath());
        SetScreenMode(ScreenMode::GraphicsMode);
        OpenFile("C:\\DONT-DEL.ETE", 1, FileMode::ForReading);
        HomeDir = ReadLine(1);
        CloseFile(1);
        LoadFont(HomeDir + "Plume.qbf", 2);
        LoadLinks();
        EXPECT_EQ(stepsDrawn(), 40);
        // Clears the boxes of the links away, or the next count would include them.
        ClearScreen();
        LoadSettings();
        EXPECT_EQ(stepsDrawn(), 17);
    }));
}

// One way to spoil the fixture drive and the failure the start must then end with. The name
// becomes part of the test's name, so it must be unique and hold only letters and digits.
struct BrokenDrive {
    const char* name;
    // A plain function pointer, so the lambdas in the table can't capture anything; all they need
    // comes in as arguments.
    void (*breakIt)(test::FixtureDrive&, const std::filesystem::path&);
    Failure failure;
};

// googletest finds this through the argument's namespace and prints the name in messages; without
// it the struct would be shown as raw bytes.
void PrintTo(const BrokenDrive& broken, std::ostream* out) { *out << broken.name; }

class BrokenDriveTest : public StartUpTest, public ::testing::WithParamInterface<BrokenDrive> {};

TEST_P(BrokenDriveTest, EndsWithTheMessage) {
    // Called both before and after the drive is written: the first call lets changes to the
    // FixtureDrive reach the files, the second lets removals and truncations hit files that exist.
    // Each entry must therefore bear being run twice, the first time on an empty folder.
    GetParam().breakIt(drive, drivePath());
    drive.writeTo(drivePath());
    GetParam().breakIt(drive, drivePath());
    auto failure = test::failureOf([] { RunStartUp(); });
    // A start that succeeds gives an empty optional, which equals no Failure, so it fails the test
    // too.
    EXPECT_EQ(failure, GetParam().failure);
}

namespace fs = std::filesystem;
// A missing folder gives PathNotFound, a missing file in an existing folder FileNotFound. Without
// its backslash the home folder joins with the font's name to C:\TESSARINPlume.qbf, which does not
// exist.
const BrokenDrive kBrokenDrives[] = {
        BrokenDrive{"NoPointerFile", [](test::FixtureDrive&, const fs::path& p) { fs::remove(p / "DONT-DEL.ETE"); },
                    Failure::FileNotFound},
        BrokenDrive{"EmptyPointerFile",
                    [](test::FixtureDrive&, const fs::path& p) { std::ofstream(p / "DONT-DEL.ETE", std::ios::trunc); },
                    Failure::InputPastEndOfFile},
        BrokenDrive{"NoDesktopFolder",
                    [](test::FixtureDrive&, const fs::path& p) { fs::remove_all(p / "TESSARIN" / "desktop"); },
                    Failure::PathNotFound},
        BrokenDrive{"HomeWithoutBackslash", [](test::FixtureDrive& d, const fs::path&) { d.homeDir = "C:\\TESSARIN"; },
                    Failure::FileNotFound},
        BrokenDrive{"MissingLinkFile",
                    [](test::FixtureDrive&, const fs::path& p) { fs::remove(p / "TESSARIN" / "desktop" / "17.lnk"); },
                    Failure::FileNotFound},
        BrokenDrive{"ShortLinkFile", [](test::FixtureDrive& d, const fs::path&) { d.links[5] = "y\r\n"; },
                    Failure::InputPastEndOfFile},
        BrokenDrive{"EmptyLinkFile", [](test::FixtureDrive& d, const fs::path&) { d.links[6] = ""; },
                    Failure::InputPastEndOfFile},
        BrokenDrive{"NoSettings",
                    [](test::FixtureDrive&, const fs::path& p) { fs::remove(p / "TESSARIN" / "tessarin.ini"); },
                    Failure::FileNotFound},
        BrokenDrive{"SoundSectionWithTwoValues",
                    [](test::FixtureDrive& d, const fs::path&) {
                        // The default section has one value before its end line; a second one is
                        // enough to send the reader past the end of the file.
                        d.settings = "[sound]\r\n2\r\n1\r\n[end sound]\r\n";
                    },
                    Failure::InputPastEndOfFile},
        BrokenDrive{"ColoursWithoutEnd",
                    [](test::FixtureDrive& d, const fs::path&) { d.settings = "[colours]\r\n1\r\n2\r\n"; },
                    Failure::InputPastEndOfFile},
        BrokenDrive{"NoChoiceFile",
                    [](test::FixtureDrive&, const fs::path& p) { fs::remove(p / "TESSARIN" / "tsx.ini"); },
                    Failure::FileNotFound},
        BrokenDrive{"EmptyChoiceFile", [](test::FixtureDrive& d, const fs::path&) { d.choice = ""; },
                    Failure::InputPastEndOfFile},
        BrokenDrive{"ColourOutsideThePalette",
                    [](test::FixtureDrive& d, const fs::path&) {
                        // The default settings use colours up to 15, so 16 is the first value too
                        // high. The other eleven are valid, which leaves this one as the cause.
                        d.settings = "[colours]\r\n16\r\n1\r\n1\r\n1\r\n1\r\n1\r\n1\r\n1\r\n1\r\n1\r\n1\r\n1\r\n"
                                     "[end colours]\r\n";
                    },
                    Failure::IllegalFunctionCall},
};
// Uses the entry's name instead of an index, so a failing case can be picked out in the output and
// by a filter.
INSTANTIATE_TEST_SUITE_P(Failures, BrokenDriveTest, ::testing::ValuesIn(kBrokenDrives),
                         [](const auto& instance) { return std::string(instance.param.name); });

}  // namespace
