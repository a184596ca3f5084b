// The link editor through the real binary: a new link, an edit, the
// refusals of the link dialog, a move and a swap, a delete, what changes
// nothing, a write that fails, a drive that cannot be changed, and kills
// at every step of a swap.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>

#include "support/fixture_drive.h"
#include "support/many_rounds.h"
#include "support/png_reader.h"
#include "support/run_shell.h"
#include "support/screen_text.h"
#include "support/temp_folder.h"
#include "tools/run_tool.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kAfterStartUp = "wait 5\n";
// Where the link dialog says what to change, and its title.
constexpr int kMessageX = 125, kMessageY = 228;

int slotX(int slot) { return 1 + 160 * ((slot - 1) / 10) + 50; }
int slotY(int slot) { return 25 * ((slot - 1) % 10 + 1) + 10; }

std::string rightClick(int slot) {
    return "move " + std::to_string(slotX(slot)) + " " + std::to_string(slotY(slot)) +
           "\nright-down\nwait 0.1\nright-up\nwait 0.3\n";
}
std::string leftClick(int slot) {
    return "click " + std::to_string(slotX(slot)) + " " + std::to_string(slotY(slot)) + "\nwait 0.5\n";
}
// Key by key (UTF-8 characters), a pause after every ten: the keyboard
// buffer holds fifteen.
std::string typed(const std::string& text) {
    std::string script;
    int count = 0;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t length = 1;
        while (i + length < text.size() && (static_cast<unsigned char>(text[i + length]) & 0xC0) == 0x80) ++length;
        const std::string character = text.substr(i, length);
        i += length;
        script += character == " " ? std::string("key space\n") : "key " + character + "\n";
        if (++count % 10 == 0) script += "wait 0.1\n";
    }
    return script + "wait 0.1\n";
}
std::string keys(const std::string& name, int times) {
    std::string script;
    for (int i = 0; i < times; ++i) script += "key " + name + "\n" + (i % 10 == 9 ? "wait 0.1\n" : "");
    return script + "wait 0.2\n";
}

class ScriptedLinkEditor : public ::testing::Test {
protected:
    ScriptedLinkEditor()
        : driveFolder(test::makeTempFolder("link-editor-drive")), stateFolder(test::makeTempFolder("link-editor-state")) {
        drive.readableFont = true;
        drive.links[1] = test::linkFile("One", "C:\\", "C:\\MARK.SH 1");
        drive.links[9] = test::linkFile("Nine", "C:\\", "C:\\MARK.SH 9");
        drive.links[10] = test::linkFile("Ten", "C:\\TESSARIN", "C:\\MARK.SH 10");
    }
    ~ScriptedLinkEditor() override {
        fs::remove_all(driveFolder);
        fs::remove_all(stateFolder);
    }

    void writeDrive() {
        drive.writeTo(driveFolder);
        std::ofstream(driveFolder / "MARK.SH") << "#!/bin/sh\necho \"$1\" >> \"$(dirname \"$0\")/marks.txt\"\n";
        chmod((driveFolder / "MARK.SH").c_str(), 0755);
    }
    test::ShellRun run(const std::string& script, const std::map<std::string, std::string>& environment = {},
                       const std::vector<std::string>& extra = {}) {
        if (!fs::exists(driveFolder / "DONT-DEL.ETE")) writeDrive();
        // The register of files being written is the test's own.
        std::map<std::string, std::string> values = environment;
        values["XDG_STATE_HOME"] = stateFolder.string();
        return test::finishShell(test::startShell(driveFolder, script, extra, values));
    }
    // The shell with the fault library preloaded (support/fault_shim.c):
    // `call` on the link files' folder fails with `error`, or KILL ends the
    // shell there; `nth` counts such calls from 1 (0: every one).
    static std::map<std::string, std::string> faults(const std::string& call, const std::string& error, int nth) {
        const char* asan = std::getenv("ASAN_OPTIONS");
        return {{"LD_PRELOAD", TESSARIN_FAULT_SHIM},
                // The preloaded library comes before the sanitizers' runtime.
                {"ASAN_OPTIONS", std::string(asan ? asan : "") + (asan && *asan ? ":" : "") + "verify_asan_link_order=0"},
                {"TESSARIN_FAULT", call + " /TESSARIN/desktop " + error + " " + std::to_string(nth)}};
    }

    std::string link(int slot) const {
        return test::readWholeFile(driveFolder / "TESSARIN" / "desktop" / (std::to_string(slot) + ".lnk"));
    }
    // Every file of the link folder, hidden ones too.
    std::set<std::string> linkFolderFiles() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(driveFolder / "TESSARIN" / "desktop"))
            names.insert(entry.path().filename().string());
        return names;
    }
    static std::set<std::string> fortyLinks() {
        std::set<std::string> names;
        for (int slot = 1; slot <= 40; ++slot) names.insert(std::to_string(slot) + ".lnk");
        return names;
    }
    host::RgbImage shot(const test::ShellRun& r, const std::string& name) {
        auto image = test::readPng(r.folder / name);
        EXPECT_TRUE(image.has_value()) << name;
        return image.value_or(host::RgbImage{640, 480, std::vector<std::uint8_t>(640 * 480 * 3)});
    }
    static std::string caption(const host::RgbImage& image, int slot) {
        return test::readCodeText(image, slotX(slot) - 50 + 13, slotY(slot) - 10 + 1, 0);
    }
    static std::string message(const host::RgbImage& image) {
        return test::readDialogText(image, kMessageX, kMessageY, 0);
    }
    std::string marks() const { return test::readWholeFile(driveFolder / "marks.txt"); }

    // Entries of the register of files being written.
    std::set<std::string> registered() const {
        std::set<std::string> names;
        const fs::path writing = stateFolder / "tessarin" / "writing";
        if (fs::exists(writing))
            for (const auto& entry : fs::directory_iterator(writing)) names.insert(entry.path().filename().string());
        return names;
    }

    fs::path driveFolder;
    fs::path stateFolder;
    test::FixtureDrive drive;
};

TEST_F(ScriptedLinkEditor, ANewLinkInAFreeSlotIsWrittenAndShown) {
    writeDrive();
    const test::ToolRun checkBefore = test::runTool({TESSARIN_BUILD_DIR "/tessarin", "--check-drive", driveFolder.string()});
    auto r = run(std::string(kAfterStartUp) + rightClick(2) + "screenshot menu.png\nkey n\nwait 0.3\n" +
                 "screenshot dialog.png\n" + typed("Caf\xC3\xA9") + "key enter\n" + typed("C:\\MARK.SH 2") +
                 "key enter\nwait 0.1\nkey enter\nwait 1\nscreenshot after.png\n" + leftClick(2));
    ASSERT_EQ(r.exitStatus, 0) << r.standardError;

    host::RgbImage menu = shot(r, "menu.png");
    EXPECT_EQ(test::readCodeText(menu, slotX(2) + 95 + 8, slotY(2) - 10 + 1, 0), "New link");
    EXPECT_EQ(test::readCodeText(menu, slotX(2) + 95 + 8, slotY(2) + 15 + 1, 0), "Cancel");
    host::RgbImage dialog = shot(r, "dialog.png");
    EXPECT_EQ(test::readDialogText(dialog, 115, 72, 15, test::ColumnGap::Title), "New link");
    // The directory starts as the installation folder.
    EXPECT_EQ(test::readCodeText(dialog, 209, 192, 0), "C:\\TESSARIN\\");

    // The characters of code page 437: the é typed is the byte 82h.
    EXPECT_EQ(link(2), "y\r\nCaf\x82\r\nC:\\TESSARIN\\\r\nC:\\MARK.SH 2\r\n");
    EXPECT_EQ(linkFolderFiles(), fortyLinks()) << "no temporary file or journal is left";
    host::RgbImage after = shot(r, "after.png");
    EXPECT_EQ(caption(after, 1), "One");
    EXPECT_EQ(caption(after, 2), "Caf\x82");
    EXPECT_EQ(marks(), "2\n") << "the new link runs its command";
    // The drive check finds what it found before, and nothing more.
    const test::ToolRun checkAfter = test::runTool({TESSARIN_BUILD_DIR "/tessarin", "--check-drive", driveFolder.string()});
    EXPECT_EQ(checkAfter.output, checkBefore.output);
    EXPECT_EQ(checkAfter.exitStatus, checkBefore.exitStatus);
}

TEST_F(ScriptedLinkEditor, AnEditChangesTheCaptionAndTheCommand) {
    auto r = run(std::string(kAfterStartUp) + rightClick(1) + "screenshot menu.png\nkey e\nwait 0.3\n" +
                 "screenshot dialog.png\n" + keys("backspace", 3) + typed("Uno") +
                 // A click on the command's field gives it the keys.
                 "click 300 170\nwait 0.2\n" + keys("backspace", 1) + typed("9") + "key enter\nkey enter\nwait 1\nscreenshot after.png\n" +
                 leftClick(1));
    ASSERT_EQ(r.exitStatus, 0) << r.standardError;
    host::RgbImage menu = shot(r, "menu.png");
    int row = 0;
    for (const char* entry : {"Edit link", "Move link", "Delete link", "Cancel"})
        EXPECT_EQ(test::readCodeText(menu, slotX(1) + 95 + 8, slotY(1) - 9 + 25 * row++, 0), entry);
    host::RgbImage dialog = shot(r, "dialog.png");
    EXPECT_EQ(test::readDialogText(dialog, 115, 72, 15, test::ColumnGap::Title), "Edit link");
    // The caption's field has the keys: its bar follows the text.
    EXPECT_EQ(test::readCodeText(dialog, 209, 102, 0), "One\xFF");
    EXPECT_EQ(test::readCodeText(dialog, 209, 162, 0), "C:\\MARK.SH 1");
    EXPECT_EQ(test::readCodeText(dialog, 209, 192, 0), "C:\\");

    EXPECT_EQ(link(1), "y\r\nUno\r\nC:\\\r\nC:\\MARK.SH 9\r\n");
    EXPECT_EQ(caption(shot(r, "after.png"), 1), "Uno");
    EXPECT_EQ(marks(), "9\n");
}

// Each refusal once: the line says what to change, the file stays.
TEST_F(ScriptedLinkEditor, WhatALinkFileCannotHoldIsRefused) {
    struct Case {
        const char* what;
        std::string file;    // slot 5 before
        std::string script;  // in the dialog, up to " OK "
        std::string message;
    };
    const std::string tooWide(64, 'W');  // 127 pixels in the fixture's font
    const Case cases[] = {
        {"line end", test::linkFile("Half\nline", "C:\\", "C:\\MARK.SH 5"), "key enter\nkey enter\nkey enter\n",
         "The caption holds a line end: take it out."},
        {"caption too wide", "n\r\n", typed(tooWide) + "key enter\n" + typed("C:\\MARK.SH") + "key enter\nkey enter\n",
         "The caption is 127 pixels wide, the button holds 126: shorten it."},
        {"empty command", "n\r\n", typed("Empty") + "key enter\nkey enter\nkey enter\n",
         "The command is empty: type the program to run."},
        {"command too long", "n\r\n",
         typed("Long") + "key enter\n" + typed("C:\\MARK.SH " + std::string(114, 'x')) + "key enter\nkey enter\n",
         "The command has 125 characters, a command line holds 124: shorten it."},
        {"missing directory", "n\r\n",
         typed("Away") + "key enter\n" + typed("C:\\MARK.SH") + "key enter\n" + keys("backspace", 12) +
             typed("C:\\NOWHERE") + "key enter\n",
         "There is no such directory on the drive: change it, or OK keeps it."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(driveFolder);
        fs::create_directories(driveFolder);
        drive.links[5] = c.file;
        writeDrive();
        auto r = run(std::string(kAfterStartUp) + rightClick(5) + (c.file == "n\r\n" ? "key n\n" : "key e\n") +
                     "wait 0.3\n" + c.script + "wait 0.5\nscreenshot refused.png\nkey esc\nwait 0.5\n");
        ASSERT_EQ(r.exitStatus, 0) << r.standardError;
        host::RgbImage refused = shot(r, "refused.png");
        EXPECT_EQ(message(refused), c.message);
        if (std::string(c.what) == "caption too wide") {
            EXPECT_EQ(test::readDialogText(refused, 355, 131, 0), "Width 127 of 126 pixels: too wide");
        }
        EXPECT_EQ(link(5), c.file);
    }
    // The missing directory is kept at a second " OK ".
    fs::remove_all(driveFolder);
    fs::create_directories(driveFolder);
    drive.links[5] = "n\r\n";
    writeDrive();
    auto r = run(std::string(kAfterStartUp) + rightClick(5) + "key n\nwait 0.3\n" + typed("Away") + "key enter\n" +
                 typed("C:\\MARK.SH") + "key enter\n" + keys("backspace", 12) + typed("C:\\NOWHERE") +
                 "key enter\nwait 0.3\nkey enter\nwait 1\n");
    ASSERT_EQ(r.exitStatus, 0) << r.standardError;
    EXPECT_EQ(link(5), "y\r\nAway\r\nC:\\NOWHERE\r\nC:\\MARK.SH\r\n");
}

// A caption far too wide for its button: the preview, the width line and
// the refusal all stay inside the dialog, and the numbers are all there.
TEST_F(ScriptedLinkEditor, EveryTextOfTheDialogStaysInsideIt) {
    writeDrive();
    const std::string caption(200, 'W');
    auto r = run(std::string(kAfterStartUp) + rightClick(5) + "key n\nwait 0.3\n" + typed(caption) +
                 "wait 0.3\nscreenshot typed.png\nkey enter\n" + typed("C:\\MARK.SH") +
                 "key enter\nkey enter\nwait 0.5\nscreenshot refused.png\nkey esc\nwait 0.5\n");
    ASSERT_EQ(r.exitStatus, 0) << r.standardError;
    for (const char* name : {"typed.png", "refused.png"}) {
        SCOPED_TRACE(name);
        const host::RgbImage image = shot(r, name);
        const int desktop = test::paletteIndexAt(image, 600, 400);
        int outside = 0;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x)
                if ((x < 110 || x > 530 || y < 70 || y > 300) && y < 450 && x > 145)
                    outside += test::paletteIndexAt(image, x, y) != desktop;
        EXPECT_EQ(outside, 0) << "pixels drawn outside the dialog";
        const std::string width = test::readDialogText(image, 355, 131, 0);
        EXPECT_NE(width.find("of 126"), std::string::npos) << width;
        EXPECT_NE(width.find("too wide"), std::string::npos) << width;
    }
    const std::string said = message(shot(r, "refused.png"));
    EXPECT_TRUE(said.starts_with("The caption is ")) << said;
    EXPECT_EQ(link(5), "n\r\n");
}

TEST_F(ScriptedLinkEditor, AMoveToAFreeSlotAndASwap) {
    // A lone line feed in a hand-written file moves with its link, as read.
    const std::string handWritten = "y\r\nLone\nLF\r\nC:\\\r\nC:\\MARK.SH 11\r\n";
    drive.links[11] = handWritten;
    auto r = run(std::string(kAfterStartUp) + rightClick(1) + "key m\nwait 0.3\nscreenshot moving.png\n" +
                 leftClick(12) + rightClick(9) + "key m\nwait 0.3\n" + leftClick(10) + rightClick(11) +
                 "key m\nwait 0.3\n" + leftClick(13) + "wait 0.5\nscreenshot after.png\n");
    ASSERT_EQ(r.exitStatus, 0) << r.standardError;
    host::RgbImage moving = shot(r, "moving.png");
    EXPECT_EQ(test::readCodeText(moving, 14, 26, 1), "One") << "the link that moves, in the title bar's colour";
    EXPECT_EQ(test::readCodeText(moving, 110, 458, 0), "Click the new place of the link. Esc cancels.");

    EXPECT_EQ(link(1), "n\r\n");
    EXPECT_EQ(link(12), test::linkFile("One", "C:\\", "C:\\MARK.SH 1"));
    EXPECT_EQ(link(9), test::linkFile("Ten", "C:\\TESSARIN", "C:\\MARK.SH 10"));
    EXPECT_EQ(link(10), test::linkFile("Nine", "C:\\", "C:\\MARK.SH 9"));
    EXPECT_EQ(link(11), "n\r\n");
    EXPECT_EQ(link(13), handWritten);
    EXPECT_EQ(linkFolderFiles(), fortyLinks());
    host::RgbImage after = shot(r, "after.png");
    EXPECT_EQ(caption(after, 12), "One");
    EXPECT_EQ(caption(after, 9), "Ten");
    EXPECT_EQ(caption(after, 10), "Nine");
    EXPECT_EQ(test::paletteIndexAt(after, slotX(1), slotY(1)), 3) << "slot 1 is free";
}

TEST_F(ScriptedLinkEditor, ADeleteAsksFirstAndNoKeepsTheLink) {
    auto r = run(std::string(kAfterStartUp) + rightClick(9) + "key d\nwait 0.3\nscreenshot question.png\n" +
                 "key n\nwait 0.5\nscreenshot kept.png\n" + rightClick(9) + "key d\nwait 0.3\nkey y\nwait 1\n" +
                 "screenshot deleted.png\n");
    ASSERT_EQ(r.exitStatus, 0) << r.standardError;
    host::RgbImage question = shot(r, "question.png");
    EXPECT_EQ(test::readDialogText(question, 200, 225, 0), "Delete this link?");
    EXPECT_EQ(caption(shot(r, "kept.png"), 9), "Nine");
    EXPECT_EQ(link(9), "n\r\n");
    EXPECT_EQ(test::paletteIndexAt(shot(r, "deleted.png"), slotX(9), slotY(9)), 3);
    EXPECT_EQ(caption(shot(r, "deleted.png"), 1), "One");
}

// Esc and a click beside the menu close it; Esc and "Cancel" close the
// dialogs: the desktop and the drive are as they were, and the click on
// another link does not run it.
TEST_F(ScriptedLinkEditor, EscAndAClickElsewhereChangeNothing) {
    auto r = run(std::string(kAfterStartUp) + "screenshot before.png\n" + rightClick(1) + "key esc\nwait 0.5\n" +
                 rightClick(1) + leftClick(9) + rightClick(1) + "key e\nwait 0.3\n" + typed("xyz") +
                 "key esc\nwait 0.5\n" + rightClick(1) + "key m\nwait 0.3\nkey esc\nwait 0.5\n" + rightClick(1) +
                 "key d\nwait 0.3\nkey esc\nwait 0.5\n" + rightClick(3) + "key c\nwait 0.5\n" + rightClick(40) +
                 "screenshot rightmost.png\nkey c\nwait 0.5\nscreenshot after.png\n");
    ASSERT_EQ(r.exitStatus, 0) << r.standardError;
    // Beside the rightmost column the menu opens to the left of the slot.
    EXPECT_EQ(test::readCodeText(shot(r, "rightmost.png"), 481 - 105 + 8, 251, 0), "New link");
    EXPECT_EQ(marks(), "");
    EXPECT_EQ(link(1), test::linkFile("One", "C:\\", "C:\\MARK.SH 1"));
    EXPECT_TRUE(test::readWholeFile(r.folder / "before.png") == test::readWholeFile(r.folder / "after.png"));
}

// The minute event (armed when the desktop came up) draws the clock over
// the menu and the dialog, and Ctrl+Break ends the shell there, as in the
// other dialogs.
TEST_F(ScriptedLinkEditor, TheMinuteAndCtrlBreakAsInTheOtherDialogs) {
    auto r = run(std::string(kAfterStartUp) + rightClick(1) + "wait 61\nscreenshot menu.png\nkey e\nwait 0.3\n" +
                     "wait 61\nscreenshot dialog.png\nkey ctrl-break\nwait 0.5\nkey x\nwait 0.5\n",
                 {}, {"--clock", "12:00:50"});
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_NE(r.standardError.find("*Break*"), std::string::npos) << r.standardError;
    EXPECT_EQ(test::readCodeText(shot(r, "menu.png"), 604, 457, 0), "12:01");
    EXPECT_EQ(test::readCodeText(shot(r, "dialog.png"), 604, 457, 0), "12:02");
    EXPECT_EQ(link(1), test::linkFile("One", "C:\\", "C:\\MARK.SH 1"));
}

TEST_F(ScriptedLinkEditor, TenThousandOpensOfTheMenuLeaveNoTrace) {
    // A right click on a link opens the menu, Esc closes it; a right click
    // on the empty desktop changes nothing. Every hundredth round of both
    // runs goes on to the link dialog and cancels it.
    writeDrive();
    auto rightClickAt = [](int x, int y) {
        return "move " + std::to_string(x) + " " + std::to_string(y) +
               "\nright-down\nwait 0.01\nright-up\nwait 0.01\n";
    };
    const test::RoundsScript script{
        kAfterStartUp,
        [&](int round, bool changesScreen) {
            const std::string dialog = round % 100 == 99 ? rightClickAt(slotX(1), slotY(1)) + test::quickKey("e") +
                                                               test::quickKey("esc")
                                                         : "";
            return dialog + (changesScreen ? rightClickAt(slotX(1), slotY(1)) + test::quickKey("esc")
                                           : rightClickAt(300, 350) + test::quickKey("x"));
        },
        "screenshot end.png\n"};
    const test::RoundsRuns runs = test::runManyRounds(driveFolder, script);
    EXPECT_TRUE(test::leftNoTrace(runs));
    EXPECT_EQ(caption(shot(runs.many, "end.png"), 1), "One");
    EXPECT_EQ(link(1), test::linkFile("One", "C:\\", "C:\\MARK.SH 1"));
}

TEST_F(ScriptedLinkEditor, OffItDoesNothing) {
    auto r = run(std::string(kAfterStartUp) + "screenshot before.png\n" + rightClick(1) + "key e\nwait 0.3\n" +
                     "screenshot after.png\n",
                 {}, {"--no-link-editor"});
    ASSERT_EQ(r.exitStatus, 0) << r.standardError;
    EXPECT_TRUE(test::readWholeFile(r.folder / "before.png") == test::readWholeFile(r.folder / "after.png"));
}

// The disk refuses the first write of an edit, a move and a delete: each
// says so where it asked (the dialog and the question stay, the move's
// taskbar until a key), and the drive is as it was.
TEST_F(ScriptedLinkEditor, AWriteThatFailsIsSaidAndChangesNothing) {
    struct Case {
        const char* what;
        std::string script;  // from the right click, up to the failure's screenshot
        int x, y;            // where it is said
        const char* message;
    };
    const Case cases[] = {
        {"edit", "key e\nwait 0.3\n" + typed("s") + "key enter\nkey enter\nkey enter\n", kMessageX, kMessageY,
         "Not saved: Disk full. Nothing was changed."},
        {"move", "key m\nwait 0.3\n" + leftClick(9), 110, 458,
         "Not moved: Disk full. Nothing changed; a key goes on."},
        {"delete", "key d\nwait 0.3\nkey y\n", 200, 272, "Not deleted: Disk full. Nothing was changed."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(driveFolder);
        fs::create_directories(driveFolder);
        writeDrive();
        auto r = run(std::string(kAfterStartUp) + rightClick(1) + c.script + "wait 0.5\nscreenshot failed.png\n" +
                         "key esc\nwait 0.5\nscreenshot after.png\n",
                     faults("fsync", "ENOSPC", 1));
        ASSERT_EQ(r.exitStatus, 0) << r.standardError;
        EXPECT_EQ(test::readDialogText(shot(r, "failed.png"), c.x, c.y, 0), c.message);
        EXPECT_EQ(caption(shot(r, "after.png"), 1), "One");
        EXPECT_EQ(link(1), test::linkFile("One", "C:\\", "C:\\MARK.SH 1"));
        EXPECT_EQ(link(9), test::linkFile("Nine", "C:\\", "C:\\MARK.SH 9"));
        EXPECT_EQ(linkFolderFiles(), fortyLinks());
    }
}

TEST_F(ScriptedLinkEditor, OnADriveThatCannotBeChangedTheMenuSaysSo) {
    auto r = run(std::string(kAfterStartUp) + rightClick(1) + "screenshot menu.png\nkey e\nwait 0.3\n" +
                     "screenshot after.png\n",
                 faults("access", "EROFS", 0));
    ASSERT_EQ(r.exitStatus, 0) << r.standardError;
    host::RgbImage menu = shot(r, "menu.png");
    EXPECT_EQ(test::readDialogText(menu, slotX(1) + 95 + 5, slotY(1) - 9, 0), "This drive cannot be changed.");
    EXPECT_EQ(test::readCodeText(menu, slotX(1) + 95 + 8, slotY(1) + 16, 0), "Cancel");
    // "Edit link" is not offered: the key e does nothing.
    EXPECT_TRUE(test::readWholeFile(r.folder / "menu.png") == test::readWholeFile(r.folder / "after.png"));
}

// A swap killed before each of its file operations in turn, until one runs
// to its end; then a swap whose operations fail in turn, as on a full disk.
// After the next start the two files are the old pair or the new pair,
// never one link twice or none, and nothing is left behind.
TEST_F(ScriptedLinkEditor, AKilledOrFailedSwapLeavesTheOldOrTheNewPair) {
    const std::string nine = test::linkFile("Nine", "C:\\", "C:\\MARK.SH 9");
    const std::string ten = test::linkFile("Ten", "C:\\TESSARIN", "C:\\MARK.SH 10");
    const std::string swap = std::string(kAfterStartUp) + rightClick(9) + "key m\nwait 0.3\n" + leftClick(10) +
                             "key esc\nwait 0.5\n";
    auto freshDrive = [&] {
        fs::remove_all(driveFolder);
        fs::create_directories(driveFolder);
        writeDrive();
    };
    // Whether the swap took place, as the next start finds the drive.
    auto swappedAtNextStart = [&] {
        auto next = run(std::string(kAfterStartUp) + "screenshot desk.png\n");
        EXPECT_EQ(next.exitStatus, 0) << next.standardError;
        const bool oldPair = link(9) == nine && link(10) == ten;
        const bool newPair = link(9) == ten && link(10) == nine;
        EXPECT_TRUE(oldPair || newPair) << link(9) << link(10);
        EXPECT_EQ(linkFolderFiles(), fortyLinks());
        EXPECT_EQ(registered(), std::set<std::string>{});
        EXPECT_EQ(caption(shot(next, "desk.png"), 9), newPair ? "Ten" : "Nine");
        return newPair;
    };

    int operations = 0;  // the file operations of a swap, as the kills find them
    bool sawOld = false, sawNew = false;
    for (int step = 1;; ++step) {
        SCOPED_TRACE("killed at step " + std::to_string(step));
        ASSERT_LT(step, 40) << "the swap never ran to its end";
        freshDrive();
        auto killed = run(swap, faults("any", "KILL", step));
        if (killed.exitStatus == 0) {
            operations = step - 1;
            EXPECT_TRUE(swappedAtNextStart());
            break;
        }
        ASSERT_EQ(killed.exitStatus, 128 + 9) << killed.standardError;
        const bool swapped = swappedAtNextStart();
        EXPECT_FALSE(sawNew && !swapped) << "a later kill undid the swap";
        sawOld = sawOld || !swapped;
        sawNew = sawNew || swapped;
    }
    EXPECT_TRUE(sawOld);
    EXPECT_TRUE(sawNew);
    EXPECT_GE(operations, 10) << "two files written and saved, the journal written, saved and renamed";

    for (int step = 1; step <= operations; ++step) {
        SCOPED_TRACE("failed at step " + std::to_string(step));
        freshDrive();
        auto failed = run(swap, faults("any", "ENOSPC", step));
        EXPECT_EQ(failed.exitStatus, 0) << failed.standardError;
        swappedAtNextStart();
    }
}

}  // namespace

namespace {

// A read of a committed journal that fails once is tried again: the change
// is carried out, not thrown away.
TEST_F(ScriptedLinkEditor, AReadErrorInACommittedJournalLosesNothing) {
    writeDrive();
    const fs::path desktop = driveFolder / "TESSARIN" / "desktop";
    const std::string changed = test::linkFile("Changed", "C:\\", "C:\\MARK.SH 1");
    test::writeFileContent(desktop / ".1.lnk.7-1.new", changed);
    test::writeFileContent(desktop / ".tessarin-journal", ".1.lnk.7-1.new\n1.lnk\nend\n");
    auto r = run(std::string(kAfterStartUp) + "screenshot desk.png\n", faults("read", "EIO", 1));
    ASSERT_EQ(r.exitStatus, 0) << r.standardError;
    EXPECT_EQ(link(1), changed);
    EXPECT_EQ(linkFolderFiles(), fortyLinks());
    EXPECT_EQ(caption(shot(r, "desk.png"), 1), "Changed");
}

}  // namespace
