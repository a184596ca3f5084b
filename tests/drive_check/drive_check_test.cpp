// The drive check: a table of drives with one problem planted each, every
// one found with its file and line and nothing else; the demo drive has
// none; and a check leaves the drive as it was.
#include "drive_check/drive_check.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "sound/wave_bytes.h"
#include "support/fixture_drive.h"
#include "support/run_shell.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Gives one line per problem, for the messages of failed checks. An empty list gives an empty
// text.
std::string describe(const std::vector<drive_check::Problem>& problems) {
    std::string text;
    for (const drive_check::Problem& problem : problems) text += drive_check::describeProblem(problem) + "\n";
    return text;
}

// Makes the folders above the file first, so a case can put a file into a folder the drive does
// not have yet. An existing file is replaced, which lets a later write spoil what an earlier one
// made. Binary mode keeps CR, LF and zero bytes as given; the cases about line ends depend on
// that.
void write(const fs::path& path, const std::string& content) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

// The content does not matter here, the mode does: a newly written file has no execute bits, so
// chmod sets them afterwards. 0755 is set exactly, whatever the umask.
void writeProgram(const fs::path& path) {
    write(path, "#!/bin/sh\n");
    chmod(path.c_str(), 0755);
}

// Gives each test a temporary folder of its own, holding a place for the drive and a folder of
// host programs. The constructor does not write the drive: a test fills drive_ through
// FixtureDrive::writeTo, changes files if it needs to, and hands setup(drive_) to the check.
class DriveCheckTest : public ::testing::Test {
protected:
    // The second and third initialisers read base_, so base_ has to be built before them.
    DriveCheckTest() : base_(test::makeTempFolder("drive-check")), drive_(base_ / "drive"), hostPrograms_(base_ / "bin") {
        // Stand-ins for the host programs the demo drive's links name.
        for (const char* program : {"x-terminal-emulator", "xdg-open", "x-www-browser", "dosbox"})
            writeProgram(hostPrograms_ / program);
    }
    ~DriveCheckTest() override { fs::remove_all(base_); }

    // Builds the check's view of the machine from nothing but the test's own folders and the build
    // folder. The drive is a parameter because the demo drive is checked with the same host
    // programs. BLASTER and COMSPEC are not set here; cases that need them add them to the copy
    // they get.
    drive_check::Setup setup(const fs::path& drive) const {
        drive_check::Setup s;
        s.driveC = drive;
        // The host programs' folder must stay first: the case without DOSBox cuts PATH at its
        // first colon to find it. With a PATH of these two folders, the result does not depend on
        // what is installed on the machine running the tests.
        s.environment["PATH"] = hostPrograms_.string() + ":" + drive.string();
        s.bundledInterpreter = fs::path(TESSARIN_BUILD_DIR) / "tools" / "command_interpreter" / "tessarin-command";
        s.helperFolder = fs::path(TESSARIN_BUILD_DIR) / "helpers";
        return s;
    }

    // Members are initialised in the order they are declared, not in the order the constructor
    // lists them, so base_ has to stay above the two paths made from it.
    fs::path base_;
    fs::path drive_;
    fs::path hostPrograms_;
};

// One row of the table: how to spoil a good drive, and the one problem the check must then report.
// configure changes the fixture's fields, such as links, settings or homeDir; plant changes the
// files written from them, or the setup handed to the check.
struct Planted {
    const char* name;
    std::function<void(test::FixtureDrive&)> configure;  // before the drive is written
    std::function<void(const fs::path&, drive_check::Setup&)> plant;  // after
    // Must begin with a drive such as "C:\", since the test drops the first three characters to
    // work out the expected host path.
    const char* dosPath;
    // Counted from 1; 0 stands for a problem with the file or folder as a whole, and
    // describeProblem then names no line.
    int line;
    const char* said;  // part of what the problem says
};

// A link that is good once the program PROG exists at the root of the drive. Cases using it write
// PROG themselves, or the missing program would be a problem of its own.
const std::string kLinkInC = test::linkFile("Shown", "C:\\", "PROG");
// A marker file for the installed helper `name`, and an installation that lacks its helpers.
void writeMarker(const fs::path& path, const std::string& name) { write(path, "TESSARIN HELPER " + name + "\r\n"); }
// Points below the drive at a folder that no case creates, so a marker file finds no helper behind
// it.
void noHelpers(drive_check::Setup& s) { s.helperFolder = s.driveC / "nothing-installed"; }
// 100 samples at 0x80, the middle of the unsigned 8-bit range and so silence, under the default
// header fields.
const std::string kGoodSound = test::waveFile({}, std::string(100, '\x80'));

void noChange(test::FixtureDrive&) {}
void noPlant(const fs::path&, drive_check::Setup&) {}
// A drive whose links run a program of its own, and whose sounds are good.
void soundDevice(test::FixtureDrive& drive, const char* device) {
    drive.settings = std::string("[colours]\r\n3\r\n1\r\n15\r\n0\r\n7\r\n15\r\n8\r\n7\r\n0\r\n15\r\n8\r\n7\r\n") +
                     "[end colours]\r\n[sound]\r\n" + device + "\r\n[end sound]\r\n";
}
// Writes both the start and the quit sound. A case that spoils one of them calls this first and
// then overwrites or removes that file, so the other stays good and is not reported.
void goodSounds(const fs::path& drive) {
    write(drive / "TESSARIN" / "dat1.cfg", kGoodSound);
    write(drive / "TESSARIN" / "dat2.cfg", kGoodSound);
}

const Planted kPlanted[] = {
    {"no pointer file", noChange, [](const fs::path& d, auto&) { fs::remove(d / "DONT-DEL.ETE"); },
     "C:\\DONT-DEL.ETE", 0, "the file is missing: the shell ends at start with \"File not found\""},
    {"empty pointer file", noChange, [](const fs::path& d, auto&) { write(d / "DONT-DEL.ETE", ""); },
     "C:\\DONT-DEL.ETE", 1, "\"Input past end of file\""},
    {"pointer file in LF", noChange, [](const fs::path& d, auto&) { write(d / "DONT-DEL.ETE", "C:\\TESSARIN\\\n"); },
     "C:\\DONT-DEL.ETE", 1, "LF without CR"},
    {"no trailing backslash", [](auto& f) { f.homeDir = "C:\\TESSARIN"; }, noPlant, "C:\\DONT-DEL.ETE", 1,
     "does not end in a backslash"},
    {"no installation folder", [](auto& f) { f.homeDir = "C:\\ELSEWHERE\\"; }, noPlant, "C:\\ELSEWHERE\\", 0,
     "does not exist: the shell ends at start with \"Path not found\""},
    {"no font", noChange, [](const fs::path& d, auto&) { fs::remove(d / "TESSARIN" / "Plume.qbf"); },
     "C:\\TESSARIN\\Plume.qbf", 0, "missing"},
    {"no second font", noChange, [](const fs::path& d, auto&) { fs::remove(d / "TESSARIN" / "impact.qbf"); },
     "C:\\TESSARIN\\impact.qbf", 0, "missing"},
    {"cut font", noChange,
     [](const fs::path& d, auto&) { write(d / "TESSARIN" / "Plume.qbf", test::blockFont().substr(0, 600)); },
     "C:\\TESSARIN\\Plume.qbf", 0, "the font is damaged: the glyph of '"},
    {"font without strips", noChange,
     [](const fs::path& d, auto&) { write(d / "TESSARIN" / "Plume.qbf", std::string(2, '\0') + test::blockFont().substr(2)); },
     "C:\\TESSARIN\\Plume.qbf", 0, "no text can be drawn"},
    {"no desktop folder", noChange, [](const fs::path& d, auto&) { fs::remove_all(d / "TESSARIN" / "desktop"); },
     "C:\\TESSARIN\\desktop", 0, "\"Path not found\""},
    {"no link file", noChange, [](const fs::path& d, auto&) { fs::remove(d / "TESSARIN" / "desktop" / "17.lnk"); },
     "C:\\TESSARIN\\desktop\\17.lnk", 0, "\"File not found\""},
    {"empty link file", [](auto& f) { f.links[2] = ""; }, noPlant, "C:\\TESSARIN\\desktop\\2.lnk", 1,
     "\"Input past end of file\""},
    {"link in LF", [](auto& f) { f.links[40] = "y\nShown\nC:\\\nPROG\n"; },
     [](const fs::path& d, auto&) { writeProgram(d / "PROG"); }, "C:\\TESSARIN\\desktop\\40.lnk", 1,
     "LF without CR, as files written on Linux do; the shell reads a line up to CR, so its first line is not \"y\""},
    {"link with a lone LF in its command", [](auto& f) { f.links[5] = "y\r\nShown\r\nC:\\\r\nPROG\n"; },
     [](const fs::path& d, auto&) { writeProgram(d / "PROG"); }, "C:\\TESSARIN\\desktop\\5.lnk", 4,
     "the link's caption, directory or command gets the next line too"},
    {"capital Y", [](auto& f) { f.links[3] = "Y\r\nShown\r\nC:\\\r\nPROG\r\n"; }, noPlant,
     "C:\\TESSARIN\\desktop\\3.lnk", 1, "the first line is \"Y\", neither \"y\" nor a free slot"},
    {"short link", [](auto& f) { f.links[9] = "y\r\nCaption only\r\n"; }, noPlant, "C:\\TESSARIN\\desktop\\9.lnk",
     2, "a shown link needs four lines"},
    {"missing directory", [](auto& f) { f.links[10] = test::linkFile("Gone", "C:\\GONE", "PROG"); },
     [](const fs::path& d, auto&) { writeProgram(d / "PROG"); }, "C:\\TESSARIN\\desktop\\10.lnk", 3,
     "the link's directory \"C:\\GONE\" does not exist"},
    {"missing program", [](auto& f) { f.links[1] = test::linkFile("Nothing", "C:\\", "no-such-program --help"); },
     noPlant, "C:\\TESSARIN\\desktop\\1.lnk", 4, "is found neither on the drive nor on the host's PATH"},
    {"long command", [](auto& f) { f.links[1] = test::linkFile("Long", "C:\\", "PROG " + std::string(120, 'a')); },
     [](const fs::path& d, auto&) { writeProgram(d / "PROG"); }, "C:\\TESSARIN\\desktop\\1.lnk", 4,
     "\"Illegal function call\""},
    {"DOS program without DOSBox", [](auto& f) { f.links[1] = test::linkFile("Game", "C:\\GAMES", "guess"); },
     [](const fs::path& d, drive_check::Setup& s) {
         // The link's command is "guess" without an extension, and this file in the link's
         // directory is what it has to find. With the program present, the missing DOSBox is the
         // one thing left to report.
         write(d / "GAMES" / "GUESS.COM", "\xB4\x4C\xCD\x21");
         // Takes the part of PATH before the first colon, the folder of host programs, and deletes
         // dosbox there. That folder outlives the row, so the loop that runs the table puts the
         // program back afterwards.
         fs::remove(fs::path(s.environment["PATH"].substr(0, s.environment["PATH"].find(':'))) / "dosbox");
     },
     "C:\\TESSARIN\\desktop\\1.lnk", 4, "DOSBox is not installed"},
    {"no interpreter", [](auto& f) { f.links[1] = kLinkInC; },
     [](const fs::path& d, drive_check::Setup& s) {
         // With PROG in place the link itself is good, which leaves COMSPEC, naming a file this
         // row does not write, as the single problem.
         writeProgram(d / "PROG");
         s.environment["COMSPEC"] = "C:\\SHELL.EXE";
     },
     "C:\\SHELL.EXE", 0, "COMSPEC names no command interpreter"},
    {"no settings", noChange, [](const fs::path& d, auto&) { fs::remove(d / "TESSARIN" / "tessarin.ini"); },
     "C:\\TESSARIN\\tessarin.ini", 0, "missing"},
    {"settings in LF", [](auto& f) { f.settings = "[colours]\n3\n1\n15\n0\n7\n15\n8\n7\n0\n15\n8\n7\n[end colours]\n"; },
     noPlant, "C:\\TESSARIN\\tessarin.ini", 1, "a file without any CR has no sections to the shell"},
    {"colour 16", [](auto& f) { f.settings = "[colours]\r\n16\r\n1\r\n15\r\n0\r\n7\r\n15\r\n8\r\n7\r\n0\r\n15\r\n8\r\n7\r\n[end colours]\r\n"; },
     noPlant, "C:\\TESSARIN\\tessarin.ini", 2,
     "the colour of desktop is 16, outside 0-15: the shell ends with \"Illegal function call\" at start"},
    {"title bar 15.6", [](auto& f) { f.settings = "[colours]\r\n3\r\n15.6\r\n15\r\n0\r\n7\r\n15\r\n8\r\n7\r\n0\r\n15\r\n8\r\n7\r\n[end colours]\r\n"; },
     noPlant, "C:\\TESSARIN\\tessarin.ini", 3,
     "the colour of titleBar is 16, outside 0-15: the shell ends with \"Illegal function call\" when the shutdown "
     "dialog (Esc) or the sound settings dialog (g) opens"},
    {"colour blue", [](auto& f) { f.settings = "[colours]\r\nblue\r\n1\r\n15\r\n0\r\n7\r\n15\r\n8\r\n7\r\n0\r\n15\r\n8\r\n7\r\n[end colours]\r\n"; },
     noPlant, "C:\\TESSARIN\\tessarin.ini", 2,
     "the colour of desktop is \"blue\", not a number: the shell takes it as 0 and paints black instead"},
    {"colour 12abc", [](auto& f) { f.settings = "[colours]\r\n3\r\n1\r\n15\r\n0\r\n7\r\n15\r\n8\r\n7\r\n0\r\n12abc\r\n8\r\n7\r\n[end colours]\r\n"; },
     noPlant, "C:\\TESSARIN\\tessarin.ini", 11, "takes it as 12 and paints light red instead"},
    {"sound value 3", [](auto& f) { soundDevice(f, "3"); }, noPlant, "C:\\TESSARIN\\tessarin.ini", 16,
     "the sound device is \"3\", which the shell does not know"},
    {"caption a pixel too wide", [](auto& f) { f.links[12] = test::linkFile(std::string(32, 'W'), "C:\\", "PROG"); },
     [](const fs::path& d, auto&) { writeProgram(d / "PROG"); }, "C:\\TESSARIN\\desktop\\12.lnk", 2,
     "is 1 pixel wider than its button"},
    {"installation folder with a blank", [](auto& f) { f.homeDir = "C:\\MY SHELL\\"; },
     [](const fs::path& d, auto&) { fs::rename(d / "TESSARIN", d / "MY SHELL"); }, "C:\\DONT-DEL.ETE", 1,
     "the installation folder \"C:\\MY SHELL\\\" holds a blank"},
    {"colour -1", [](auto& f) { f.settings = "x\r\n[colours]\r\n3\r\n1\r\n15\r\n0\r\n7\r\n15\r\n8\r\n7\r\n0\r\n15\r\n8\r\n-1\r\n[end colours]\r\n"; },
     noPlant, "C:\\TESSARIN\\tessarin.ini", 14, "the colour of boxShadow is -1"},
    {"colour overflow", [](auto& f) { f.settings = "[colours]\r\n3\r\n99999\r\n15\r\n0\r\n7\r\n15\r\n8\r\n7\r\n0\r\n15\r\n8\r\n7\r\n[end colours]\r\n"; },
     noPlant, "C:\\TESSARIN\\tessarin.ini", 3, "\"Overflow\""},
    {"header in capitals", [](auto& f) { f.settings += "[Sound]\r\n1\r\n[end sound]\r\n"; }, noPlant,
     "C:\\TESSARIN\\tessarin.ini", 18, "\"[Sound]\" is not a header to the shell"},
    {"sound without its end", [](auto& f) { f.settings += "[sound]\r\n0\r\n0\r\n[end sound]\r\n"; }, noPlant,
     "C:\\TESSARIN\\tessarin.ini", 18, "does not end where the shell looks for [end sound]"},
    {"no colours", [](auto& f) { f.settings = "[sound]\r\n0\r\n[end sound]\r\n"; }, noPlant,
     "C:\\TESSARIN\\tessarin.ini", 0, "there is no [colours] section"},
    {"no shutdown choice", noChange, [](const fs::path& d, auto&) { fs::remove(d / "TESSARIN" / "tsx.ini"); },
     "C:\\TESSARIN\\tsx.ini", 0, "missing"},
    {"empty shutdown choice", [](auto& f) { f.choice = ""; }, noPlant, "C:\\TESSARIN\\tsx.ini", 1,
     "\"Input past end of file\""},
    {"shutdown choice 7", [](auto& f) { f.choice = "7\r\n"; }, noPlant, "C:\\TESSARIN\\tsx.ini", 1, "not 1 to 4"},
    {"card with a bad channel", [](auto& f) { soundDevice(f, "2"); },
     [](const fs::path& d, drive_check::Setup& s) {
         // Good sounds keep the report to the card. The port is given as 220, and the expected
         // message is about the channel, D8.
         goodSounds(d);
         s.environment["BLASTER"] = "A220 D8";
     },
     "C:\\TESSARIN\\tessarin.ini", 16, "with BLASTER=\"A220 D8\" the card's check ends the shell at start with \"Bad DMA Channel specified!\""},
    {"card not there", [](auto& f) { soundDevice(f, "2"); },
     [](const fs::path& d, drive_check::Setup& s) {
         // BLASTER stays unset here, as setup() leaves it, and the card is taken away. The
         // expected message is the one about the variable, not the one about a failed reset.
         goodSounds(d);
         s.card.present = false;
     },
     "C:\\TESSARIN\\tessarin.ini", 16, "\"No BLASTER Environment Variable Set!\""},
    {"card elsewhere", [](auto& f) { soundDevice(f, "2"); },
     [](const fs::path& d, drive_check::Setup& s) {
         // The variable and the card disagree: A220 is port 220 in hexadecimal, while the card
         // sits at 0x240. The setting itself is well formed, so the failure expected is that of
         // the reset.
         goodSounds(d);
         s.environment["BLASTER"] = "A220 I5 D1";
         s.card.basePort = 0x240;
     },
     "C:\\TESSARIN\\tessarin.ini", 16, "\"SoundBlaster Card Would Not Reset!\""},
    {"16-bit quit sound for the card", [](auto& f) { soundDevice(f, "2"); },
     [](const fs::path& d, drive_check::Setup& s) {
         // goodSounds has to come first, because dat2.cfg is written again below. The start sound
         // stays at 8 bits, so the report must name the quit sound and the moment the shutdown
         // dialog plays it.
         goodSounds(d);
         s.environment["BLASTER"] = "A220 I5 D1 T3";
         test::WaveFields sixteen;
         sixteen.bitsPerSample = 16;
         write(d / "TESSARIN" / "dat2.cfg", test::waveFile(sixteen, std::string(100, '\0')));
     },
     "C:\\TESSARIN\\dat2.cfg", 0, "the sound card cannot play this file: the shell ends when the shutdown dialog's"},
    {"no start sound for the card", [](auto& f) { soundDevice(f, "2"); },
     [](const fs::path& d, drive_check::Setup& s) {
         // Removing dat1.cfg after goodSounds leaves dat2.cfg in place, so the start sound alone
         // is reported.
         goodSounds(d);
         s.environment["BLASTER"] = "A220 I5 D1 T3";
         fs::remove(d / "TESSARIN" / "dat1.cfg");
     },
     "C:\\TESSARIN\\dat1.cfg", 0, "the sound file is missing: the shell ends at start with \"Bad Wave File Format\""},
    {"no speaker player", [](auto& f) { soundDevice(f, "1"); },
     [](const fs::path& d, auto&) {
         // The sounds and an interpreter are there, so the player's own file, pc, is all that is
         // missing.
         goodSounds(d);
         writeProgram(d / "COMMAND.COM");
     },
     "C:\\TESSARIN\\pc", 0, "the speaker player is missing"},
    {"sound the player cannot play", [](auto& f) { soundDevice(f, "1"); },
     [](const fs::path& d, auto&) {
         // The order matters: dat1.cfg is first written as a good sound and then replaced by plain
         // text. The interpreter and the player exist, so the file's content is what gets
         // reported.
         goodSounds(d);
         writeProgram(d / "COMMAND.COM");
         writeProgram(d / "TESSARIN" / "pc");
         write(d / "TESSARIN" / "dat1.cfg", "not a sound");
     },
     "C:\\TESSARIN\\dat1.cfg", 0, "the speaker player cannot play this file: it is not an 8-bit WAV file"},
    {"a rate the speaker player refuses", [](auto& f) { soundDevice(f, "1"); },
     [](const fs::path& d, auto&) {
         // Both rates are set to 48000 because one channel of 8-bit sound takes one byte per
         // sample; the header stays consistent and the rate alone is out of range, above 44100.
         goodSounds(d);
         writeProgram(d / "COMMAND.COM");
         writeProgram(d / "TESSARIN" / "pc");
         test::WaveFields fast;
         fast.sampleRate = fast.bytesPerSecond = 48000;
         write(d / "TESSARIN" / "dat2.cfg", test::waveFile(fast, std::string(100, '\x80')));
     },
     "C:\\TESSARIN\\dat2.cfg", 0, "it has a sample rate of 48000 Hz; 4000 to 44100 Hz can be played"},
    {"interpreter marker without its helper", [](auto& f) { f.links[1] = kLinkInC; },
     [](const fs::path& d, drive_check::Setup& s) {
         // COMMAND.COM is a marker here and not a program, and COMSPEC names it outright. It
         // stands for a helper that noHelpers takes away, while PROG keeps the link good.
         writeProgram(d / "PROG");
         writeMarker(d / "COMMAND.COM", "tessarin-command");
         s.environment["COMSPEC"] = "C:\\COMMAND.COM";
         noHelpers(s);
     },
     "C:\\COMMAND.COM", 0, "stands for the helper program tessarin-command installed with the shell, which is not in"},
    {"pc1 marker without its helper", noChange,
     [](const fs::path& d, drive_check::Setup& s) {
         // No link and no sound setting is changed in this row: a marker at the root of the drive
         // is reported for the shutdown dialog's sake alone.
         writeMarker(d / "pc1", "pc1");
         noHelpers(s);
     },
     "C:\\pc1", 0, "the shutdown dialog's choice 1 shows \"pc1: cannot be started\""},
    {"marker of no helper", noChange, [](const fs::path& d, auto&) { writeMarker(d / "pc2", "pc9"); }, "C:\\pc2", 0,
     "stands for the helper program pc9"},
    {"speaker player marker without its helper", [](auto& f) { soundDevice(f, "1"); },
     [](const fs::path& d, drive_check::Setup& s) {
         // COMMAND.COM is written as a program and not as a marker, so taking the helpers away
         // affects pc and not the interpreter as well.
         goodSounds(d);
         writeProgram(d / "COMMAND.COM");
         writeMarker(d / "TESSARIN" / "pc", "pc");
         noHelpers(s);
     },
     "C:\\TESSARIN\\pc", 0, "with the PC speaker (sound device 1) no sound plays"},
    {"the speaker player's file holds the marker of pc1", [](auto& f) { soundDevice(f, "1"); },
     [](const fs::path& d, auto&) {
         // The helper folder is left as setup() gives it, so the complaint has to come from the
         // marker's name not matching the file's name, not from a helper that is absent.
         goodSounds(d);
         writeProgram(d / "COMMAND.COM");
         writeMarker(d / "TESSARIN" / "pc", "pc1");
     },
     "C:\\TESSARIN\\pc", 0, "holds the marker of the helper pc1, which counts only in a file named pc1"},
};

// The baseline for the table below: if the unchanged fixture had a problem of its own, the rows
// there could not ask for exactly one.
TEST_F(DriveCheckTest, TheFixtureDriveHasNoProblems) {
    test::FixtureDrive{}.writeTo(drive_);
    const auto problems = drive_check::checkDrive(setup(drive_));
    EXPECT_TRUE(problems.empty()) << describe(problems);
}

// Runs each row on a newly written drive: fixture, configure, write, plant, check. The setup is
// also made anew for each row, so a changed environment or card does not reach the next one.
TEST_F(DriveCheckTest, EachPlantedProblemIsFoundAndNothingElse) {
    for (const Planted& planted : kPlanted) {
        SCOPED_TRACE(planted.name);
        // Writing the fixture again would not remove what the last row added, such as PROG or the
        // renamed folder MY SHELL, so the old drive goes first.
        fs::remove_all(drive_);
        test::FixtureDrive fixture;
        planted.configure(fixture);
        fixture.writeTo(drive_);
        drive_check::Setup s = setup(drive_);
        // Comes after writeTo, which would otherwise put back the files removed here, and before
        // checkDrive, because it may also change the setup.
        planted.plant(drive_, s);
        const std::vector<drive_check::Problem> problems = drive_check::checkDrive(s);
        // An ASSERT, since the lines below read problems[0]. On a wrong count the test ends here
        // and later rows are not run; the trace gives the name of the row.
        ASSERT_EQ(problems.size(), 1u) << describe(problems);
        const drive_check::Problem& found = problems[0];
        EXPECT_EQ(found.dosPath, planted.dosPath);
        EXPECT_EQ(found.line, planted.line);
        // Looks for a part of the message, so the rest of its wording can change without touching
        // the table.
        EXPECT_NE(found.what.find(planted.said), std::string::npos) << found.what;
        EXPECT_FALSE(found.fix.empty());
        // The host path is where the DOS path leads on this drive.
        std::string below = std::string(planted.dosPath).substr(3);
        // "C:\TESSARIN\tsx.ini" has become "TESSARIN\tsx.ini" and now turns into
        // "TESSARIN/tsx.ini".
        std::replace(below.begin(), below.end(), '\\', '/');
        // "C:\ELSEWHERE\" arrives here as "ELSEWHERE/". Paths compare part by part and a trailing
        // slash counts as an empty last part, so it has to go for the comparison to hold.
        if (below.ends_with('/')) below.pop_back();
        EXPECT_EQ(found.hostPath, drive_ / below);
        // Restore writable programs for the next case.
        for (const char* program : {"x-terminal-emulator", "xdg-open", "x-www-browser", "dosbox"})
            if (!fs::exists(hostPrograms_ / program)) writeProgram(hostPrograms_ / program);
    }
}

// Checks that one problem does not hide the next, and that the order is fixed: the font, then the
// links by slot number, then the shutdown choice. Slot 20 comes after slot 4, which sorting the
// names as text would not give.
TEST_F(DriveCheckTest, ProblemsTogetherAreListedTogether) {
    test::FixtureDrive fixture;
    fixture.links[3] = "Y\r\n";
    // Expected twice in the list. The planted "link in LF" case has the same line ends and gives
    // one problem when its program exists; here no program x is written.
    fixture.links[4] = "y\nA\nC:\\\nx\n";
    fixture.choice = "9\r\n";
    fixture.writeTo(drive_);
    // Files are removed after writeTo, which creates them.
    fs::remove(drive_ / "TESSARIN" / "impact.qbf");
    fs::remove(drive_ / "TESSARIN" / "desktop" / "20.lnk");
    const auto problems = drive_check::checkDrive(setup(drive_));
    std::vector<std::string> files;
    for (const auto& problem : problems) files.push_back(problem.dosPath);
    // The order the shell meets them in.
    EXPECT_EQ(files, (std::vector<std::string>{"C:\\TESSARIN\\impact.qbf", "C:\\TESSARIN\\desktop\\3.lnk",
                                               "C:\\TESSARIN\\desktop\\4.lnk", "C:\\TESSARIN\\desktop\\4.lnk",
                                               "C:\\TESSARIN\\desktop\\20.lnk", "C:\\TESSARIN\\tsx.ini"}))
        << describe(problems);
}

// What follows the lines the shell reads of a file is never read: a line
// there longer than the shell can hold is no problem.
TEST_F(DriveCheckTest, WhatTheShellNeverReadsIsNotChecked) {
    // One line of 40000 characters with no line end, put behind the last line the shell reads in
    // each of four files.
    const std::string unreadable(40000, 'x');
    test::FixtureDrive fixture;
    // A free slot is read no further than its first line, so the long line may follow at once.
    fixture.links[1] = "n\r\n" + unreadable;
    // A shown link is read for four lines. kLinkInC has to end its last line, or the long text
    // would become part of the command.
    fixture.links[2] = kLinkInC + unreadable;
    // homeDir is just the text of the pointer file and creates no folder, as the ELSEWHERE case
    // shows, so it can carry further lines.
    fixture.homeDir = "C:\\TESSARIN\\\r\n" + unreadable;
    fixture.choice = "3\r\n" + unreadable;
    fixture.writeTo(drive_);
    writeProgram(drive_ / "PROG");
    const auto problems = drive_check::checkDrive(setup(drive_));
    EXPECT_TRUE(problems.empty()) << describe(problems);
}

// Checks the demo drive in the build folder where it stands, without a copy. The links' host
// programs are found in the fixture's own folder, so the test does not need a terminal, a browser
// or DOSBox on the machine.
TEST_F(DriveCheckTest, TheDemoDriveHasNoProblems) {
    const fs::path demo = fs::path(TESSARIN_BUILD_DIR) / "demo-drive";
    for (const std::string blaster : {"", "A220 I5 D1 T3"}) {
        drive_check::Setup s = setup(demo);
        // For the first pass the variable is left out entirely, which is not the same as setting
        // it to an empty value.
        if (!blaster.empty()) s.environment["BLASTER"] = blaster;
        const auto problems = drive_check::checkDrive(s);
        EXPECT_TRUE(problems.empty()) << describe(problems);
    }
}

// Every file's bytes and mode, and the list of what is there.
std::map<std::string, std::string> snapshot(const fs::path& folder) {
    // Keyed by name and therefore sorted, so two snapshots compare equal whatever order the
    // folders are walked in.
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        // Names are relative to the folder, and entries in subfolders keep their path, such as
        // "TESSARIN/tsx.ini".
        const std::string name = entry.path().lexically_relative(folder).string();
        // symlink_status gives the mode of the entry itself, without following a link. The number
        // is written in decimal: mode 0644 appears as 420.
        const auto mode = std::to_string(static_cast<int>(entry.symlink_status().permissions()));
        // Whatever is not a regular file is noted as "dir" after its mode. Times are not recorded,
        // so a file rewritten with the same bytes and mode would compare equal.
        files[name] = mode + ":" + (entry.is_regular_file() ? test::readWholeFile(entry.path()) : std::string("dir"));
    }
    return files;
}

TEST_F(DriveCheckTest, ACheckChangesNothing) {
    // A drive with many problems, which the shell itself would write to.
    test::FixtureDrive fixture;
    // This link names a directory that is not there, so the check has to deal with a broken link
    // and still leave its file alone.
    fixture.links[1] = test::linkFile("Gone", "C:\\GONE", "missing-program");
    fixture.links[2] = "Y\n";
    soundDevice(fixture, "2");
    fixture.choice = "";
    fixture.writeTo(drive_);
    fs::remove(drive_ / "TESSARIN" / "impact.qbf");
    // Taken after the last change the test makes, so a difference found later can come from the
    // check alone.
    const auto before = snapshot(drive_);
    // Makes sure the check really went through the faulty drive; an early return would also change
    // nothing. A lower bound is enough, as the exact list is not the point here.
    EXPECT_GE(drive_check::checkDrive(setup(drive_)).size(), 5u);
    EXPECT_EQ(snapshot(drive_), before);
}

// Needs no drive, hence TEST without the fixture. The formatter adds the full stops and "Fix:", so
// the texts of a problem carry no final stop of their own.
TEST(DriveCheckLine, NamesFileHostPathLineAndFix) {
    const drive_check::Problem problem{"C:\\TESSARIN\\tsx.ini", "/d/TESSARIN/tsx.ini", 1, "the choice is 7", "write 3"};
    EXPECT_EQ(drive_check::describeProblem(problem),
              "C:\\TESSARIN\\tsx.ini (/d/TESSARIN/tsx.ini) line 1: the choice is 7. Fix: write 3.");
    const drive_check::Problem noLine{"D:\\X", "", 0, "gone", "make it"};
    EXPECT_EQ(drive_check::describeProblem(noLine), "D:\\X (on no drive): gone. Fix: make it.");
}

}  // namespace

namespace {

// A journal the next start carries out is said, and the links are checked
// as it leaves them; one the shell refuses is said with its line.
TEST_F(DriveCheckTest, ALinkJournalIsSaidAndItsChangeChecked) {
    // The drive starts without problems, so what is reported below comes from the journal and the
    // new link file.
    test::FixtureDrive{}.writeTo(drive_);
    const fs::path desktop = drive_ / "TESSARIN" / "desktop";
    // write() creates missing folders, so without this a wrong desktop path would go unnoticed and
    // the files would land where the check does not look.
    ASSERT_TRUE(fs::is_directory(desktop));
    write(desktop / ".5.lnk.7-1.new", test::linkFile("Pending", "C:\\NOWHERE", "PROG"));
    // The journal names the new file, then the link it replaces, and closes with "end". Its lines
    // end in LF, unlike those of the link files.
    write(desktop / ".tessarin-journal", ".5.lnk.7-1.new\n5.lnk\nend\n");
    std::vector<drive_check::Problem> problems = drive_check::checkDrive(setup(drive_));
    // One problem for the journal and one for the link it brings in. PROG is not written either,
    // yet no third problem is expected: the missing directory is reported alone.
    ASSERT_EQ(problems.size(), 2u) << describe(problems);
    EXPECT_EQ(problems[0].dosPath, "C:\\TESSARIN\\desktop\\.tessarin-journal");
    EXPECT_NE(problems[0].what.find("the next start carries it out"), std::string::npos);
    EXPECT_EQ(problems[1].dosPath, "C:\\TESSARIN\\desktop\\5.lnk");
    EXPECT_EQ(problems[1].line, 3);

    write(desktop / ".tessarin-journal", ".5.lnk.7-1.new\n../5.lnk\nend\n");
    problems = drive_check::checkDrive(setup(drive_));
    ASSERT_EQ(problems.size(), 1u) << describe(problems);
    EXPECT_EQ(problems[0].line, 2);
    EXPECT_NE(problems[0].what.find("refuses this link journal"), std::string::npos);
    EXPECT_TRUE(fs::exists(desktop / ".tessarin-journal")) << "the check changes nothing";
}

}  // namespace
