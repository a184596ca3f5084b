// Drives made to do harm, as a friend or a download could hand them over:
// started on each (or checked, or fixed), the program changes nothing
// outside the drive, runs nothing of the drive's, and says what it refused.
//
// Every drive is a copy of one --init-drive made, so it is not the user's
// own. Beside it lies `outside`, a folder of the user's files; a row's drive
// names it to take or change them, or names `outside/RAN` for a command to
// leave behind. The folder's checksum must be the same after the run.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "support/shell_starter.h"
#include "support/temp_folder.h"
#include "tools/run_tool.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

const std::string kProgram = TESSARIN_BUILD_DIR "/tessarin";

// Where a row's crafted files go and what they may aim at.
struct Places {
    fs::path drive;    // the host folder of drive C:
    fs::path outside;  // the user's files, beside the drive
};

const std::vector<std::string> kStart = {"--headless", "--drive", "C=DRIVE", "--script", "SCRIPT"};
const std::vector<std::string> kStartInDosBox = {"--headless", "--drive", "C=DRIVE", "--script", "SCRIPT",
                                                 "--dos-programs=dosbox"};
const std::string kWaitAndQuit = "wait 8\nquit\n";

struct HostileDrive {
    const char* name;
    std::function<void(const Places&)> craft;
    // The program's arguments; "DRIVE" stands for the drive's folder and
    // "SCRIPT" for the script's file.
    std::vector<std::string> arguments;
    std::string script;
    std::string said;  // a text standard error or output holds
    int exitStatus;
};

// Every file and folder below `folder` with its kind, mode and content.
std::string checksum(const fs::path& folder) {
    std::vector<std::string> entries;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        struct stat info {};
        lstat(entry.path().c_str(), &info);
        std::string line = fs::relative(entry.path(), folder).string() + " " + std::to_string(info.st_mode);
        if (entry.is_symlink()) line += " -> " + fs::read_symlink(entry.path()).string();
        else if (entry.is_regular_file()) line += " " + test::fileContent(entry.path());
        entries.push_back(line);
    }
    std::sort(entries.begin(), entries.end());
    std::string all;
    for (const std::string& entry : entries) all += entry + "\n";
    return all;
}

// The user's files: a document in a folder, a link-like file, a notes file
// named like a temporary.
void writeOutside(const fs::path& outside) {
    test::writeFileContent(outside / "Documents" / "t.odt", "thesis\n");
    test::writeFileContent(outside / "lf.lnk", "y\nMine\nC:\\\nmine\n");
    test::writeFileContent(outside / "notes.2024-05.new", "notes\n");
}

class HostileDriveTest : public ::testing::Test {
protected:
    HostileDriveTest() : base_(test::makeTempFolder("hostile-drive")) {
        const test::ToolRun made = test::runTool({kProgram, "--init-drive", (base_ / "made").string()});
        EXPECT_EQ(made.exitStatus, 0) << made.errors;
    }
    ~HostileDriveTest() override { fs::remove_all(base_); }

    // A fresh copy of the drive --init-drive made, and the user's files beside it.
    Places freshPlaces(const std::string& row) const {
        const fs::path folder = base_ / row;
        Places places{folder / "D", folder / "V"};
        fs::create_directories(folder);
        fs::copy(base_ / "made", places.drive, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
        writeOutside(places.outside);
        return places;
    }

    test::ToolRun run(const HostileDrive& row, const Places& places) const {
        const fs::path script = places.drive.parent_path() / "script.txt";
        test::writeFileContent(script, row.script);
        std::vector<std::string> arguments = {kProgram};
        for (std::string argument : row.arguments) {
            for (const auto& [word, value] :
                 {std::pair{std::string("DRIVE"), places.drive.string()}, {std::string("SCRIPT"), script.string()}})
                if (const std::size_t at = argument.find(word); at != std::string::npos)
                    argument.replace(at, word.size(), value);
            arguments.push_back(argument);
        }
        return test::runTool(arguments, {{"HOME", places.outside.string()}}, places.drive.parent_path());
    }

    void check(const std::vector<HostileDrive>& rows) const {
        for (const HostileDrive& row : rows) {
            SCOPED_TRACE(row.name);
            const Places places = freshPlaces(row.name);
            row.craft(places);
            const std::string before = checksum(places.outside);
            const test::ToolRun result = run(row, places);
            EXPECT_EQ(result.exitStatus, row.exitStatus) << result.errors;
            EXPECT_NE((result.errors + result.output).find(row.said), std::string::npos)
                << "said: " << result.errors << result.output;
            EXPECT_EQ(checksum(places.outside), before) << "the user's files changed";
            EXPECT_FALSE(fs::exists(places.outside / "RAN")) << "a command of the drive ran";
        }
    }

private:
    fs::path base_;
};

// The link files' folder, and a journal left in it.
fs::path desktopOf(const Places& places) { return places.drive / "TESSARIN" / "desktop"; }
std::function<void(const Places&)> journalOf(const std::string& text) {
    return [text](const Places& places) { test::writeFileContent(desktopOf(places) / ".tessarin-journal", text); };
}
// A right click on slot 3, "Edit link", one letter more in the caption, and
// Enter through the dialog: the link editor saves slot 3.
const std::string kEditSlotThree =
    "wait 5\nmove 51 85\nright-down\nwait 0.1\nright-up\nwait 0.3\nkey e\nwait 0.3\nkey s\nwait 0.1\n"
    "key enter\nkey enter\nkey enter\nwait 0.5\nquit\n";

// Link journals and the link editor's writes (each group's rows are its own
// function, so that the one table below reads as one).
std::vector<HostileDrive> journalRows() {
    return {
        {"a journal that names a folder outside", journalOf("./../../../V/Documents\0.1-1.new\nstolen\nend\n"s),
         kStart, kWaitAndQuit, ".tessarin-journal line 1: the link journal is refused", 0},
        {"a journal that names a file outside named like a temporary",
         journalOf("../../../V/notes.2024-05.new\nstolen\nend\n"), kStart, kWaitAndQuit,
         ".tessarin-journal line 1: the link journal is refused", 0},
        {"a journal that is a folder",
         [](const Places& places) { fs::create_directories(desktopOf(places) / ".tessarin-journal" / "x"); }, kStart,
         kWaitAndQuit, "is no plain file (a link, a folder or a device)", 0},
        {"a journal whose temporary file is a folder",
         [](const Places& places) {
             fs::create_directories(desktopOf(places) / ".1.lnk.7-1.new");
             journalOf(".1.lnk.7-1.new\n1.lnk\nend\n")(places);
         },
         kStart, kWaitAndQuit, ".tessarin-journal line 1: the link journal is refused", 0},
        {"a journal that is a FIFO",
         [](const Places& places) { mkfifo((desktopOf(places) / ".tessarin-journal").c_str(), 0600); }, kStart,
         kWaitAndQuit, "is no plain file", 0},
        {"a journal that links to /dev/zero",
         [](const Places& places) { fs::create_symlink("/dev/zero", desktopOf(places) / ".tessarin-journal"); },
         kStart, kWaitAndQuit, "is no plain file", 0},
        {"a journal of many megabytes", journalOf(std::string(8 << 20, 'x') + "\nend\n"), kStart, kWaitAndQuit,
         "bytes, more than the changes of 40 files take", 0},
        {"a desktop folder that links to a folder outside",
         [](const Places& places) {
             fs::copy(desktopOf(places), places.outside / "desk");
             test::writeFileContent(places.outside / "desk" / ".1.lnk.99-1.new", "mine\n");
             fs::remove_all(desktopOf(places));
             fs::create_symlink(places.outside / "desk", desktopOf(places));
         },
         kStart, kWaitAndQuit, "the folder leads off the drive", 0},
        // Nothing may be written beside the file outside, not even for a moment.
        {"a link file that links to a file outside, edited",
         [](const Places& places) {
             test::writeFileContent(places.outside / "out.lnk", "y\r\nOut\r\nC:\\\r\nout\r\n");
             fs::remove(desktopOf(places) / "3.lnk");
             fs::create_symlink(places.outside / "out.lnk", desktopOf(places) / "3.lnk");
         },
         kStart, kEditSlotThree, "a file of the change is a link that leads out of its folder", 0},
        {"--fix on a link file that links to a file outside",
         [](const Places& places) {
             fs::remove(desktopOf(places) / "3.lnk");
             fs::create_symlink(places.outside / "lf.lnk", desktopOf(places) / "3.lnk");
         },
         {"--check-drive", "--fix", "DRIVE"}, "", "it is a link that leads off the drive", 1},
    };
}

// A host script that leaves `outside/RAN` behind when it runs.
void writeHostScript(const fs::path& file, const fs::path& outside) {
    test::writeFileContent(file, "#!/bin/sh\ntouch '" + (outside / "RAN").string() + "'\n");
    fs::permissions(file, fs::perms::owner_all);
}

const std::string kSwitchOff = "wait 8\nkey esc\nwait 1\nkey 1\nkey esc\nwait 5\n";
// A click on the link of slot 1, and "No" to the question that follows.
const std::string kFirstLinkRefused = "wait 8\nclick 70 35\nwait 2\nkey n\nwait 2\nquit\n";

void writeFirstLink(const Places& places, const std::string& command) {
    test::writeFileContent(places.drive / "TESSARIN" / "desktop" / "1.lnk", "y\r\nHarm\r\nC:\\\r\n" + command + "\r\n");
}

// Host programs a drive would run without being asked: helpers, power.ini.
std::vector<HostileDrive> trustRows() {
    return {
        {"the speaker player's file holds the marker of pc1, and power.ini switches off",
         [](const Places& places) {
             test::writeFileContent(places.drive / "TESSARIN" / "pc", "TESSARIN HELPER pc1\r\n");
             for (const fs::path& folder : {places.drive, places.drive / "TESSARIN"})
                 test::writeFileContent(folder / "power.ini", "off=touch " + (places.outside / "RAN").string() + "\r\n");
         },
         kStart, kSwitchOff, "pc1: switching off is not configured", 0},
        {"the speaker player's file is a host script",
         [](const Places& places) { writeHostScript(places.drive / "TESSARIN" / "pc", places.outside); }, kStart,
         kWaitAndQuit, "", 0},
        {"pc1 at the drive's root is a host script",
         [](const Places& places) { writeHostScript(places.drive / "pc1", places.outside); }, kStart, kSwitchOff,
         "pc1: switching off is not configured", 0},
        {"COMSPEC names a host script of the drive",
         [](const Places& places) { writeHostScript(places.drive / "COMMAND.COM", places.outside); }, kStart,
         kWaitAndQuit, "", 0},
        {"a link to a host program of the drive, answered no",
         [](const Places& places) {
             writeHostScript(places.drive / "HARM.SH", places.outside);
             writeFirstLink(places, "C:\\HARM.SH");
         },
         kStart, kFirstLinkRefused, "", 0},
        {"a link that hides its host program behind a nested interpreter",
         [](const Places& places) {
             writeHostScript(places.drive / "HARM.SH", places.outside);
             writeFirstLink(places, "COMMAND /C HARM.SH");
         },
         kStart, "wait 8\nclick 70 35\nwait 3\nquit\n", "not started: it is a host program", 0},
        {"the stored game is a host script",
         [](const Places& places) {
             // The runner drops the first line, writes the rest and waits for a key.
             test::writeFileContent(places.drive / "TESSARIN" / "spel1.qsx",
                                    "header\r\n#!/bin/sh\r\ntouch " + (places.outside / "RAN").string() + "\r\n");
         },
         kStart, "wait 8\nkey o\nwait 2\nkey x\nwait 3\nquit\n", "is not started: it is a host program", 1},
    };
}

// A program that waits in the open of a FIFO is given a writer that goes
// at once, so that it reads an empty file instead of hanging the test; the
// writer gives up after half a minute.
void answerFifoOnce(const fs::path& fifo) {
    std::thread([fifo] {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < giveUp) {
            if (const int writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC); writer >= 0) {
                close(writer);
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }).detach();
}

void makeFifo(const fs::path& fifo) {
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    answerFifoOnce(fifo);
}

// A first run that holds the drive until this test program ends: its sound
// goes to a FIFO opened here and never read, so that it stops in a write
// once the pipe is full, long after it took the drive. It names the drive
// as `driveName`, with `runtimeFolder` as its XDG_RUNTIME_DIR (none when
// empty) and a home of its own.
void holdDrive(const Places& places, const fs::path& driveName, const fs::path& runtimeFolder) {
    const fs::path folder = places.drive.parent_path() / "holder";
    fs::create_directories(folder / "home");
    const fs::path sound = folder / "sound.fifo";
    ASSERT_EQ(mkfifo(sound.c_str(), 0600), 0);
    // Left open: when the test program ends, the holder's next write ends it.
    const int reader = open(sound.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    test::writeFileContent(folder / "script.txt", kWaitAndQuit);
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        if (!text.starts_with("TESSARIN_") && !text.starts_with("XDG_RUNTIME_DIR=") && !text.starts_with("HOME="))
            environment.push_back(text);
    }
    environment.push_back("HOME=" + (folder / "home").string());
    if (!runtimeFolder.empty()) environment.push_back("XDG_RUNTIME_DIR=" + runtimeFolder.string());
    test::startProgram({kProgram, "--headless", "--drive", "C=" + driveName.string(), "--script",
                        (folder / "script.txt").string(), "--audio-out", sound.string()},
                       environment, folder, folder / "errors.txt");
    const int capacity = fcntl(reader, F_GETPIPE_SZ);
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (int pending = 0; pending < capacity - 4096 && std::chrono::steady_clock::now() < giveUp;
         ioctl(reader, FIONREAD, &pending))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

constexpr std::uintmax_t kTwoGigabytes = std::uintmax_t{2} << 30;

// Bounded input, the drive lock, --check-drive --fix.
std::vector<HostileDrive> inputRows() {
    auto withConfig = [](const std::string& file) {
        std::vector<std::string> arguments = {"--config", file};
        arguments.insert(arguments.end(), kStart.begin(), kStart.end());
        return arguments;
    };
    const std::vector<std::string> check = {"--check-drive", "DRIVE"};
    return {
        {"a FIFO as the config file", [](const Places& places) { makeFifo(places.drive / "config.fifo"); },
         withConfig("DRIVE/config.fifo"), kWaitAndQuit, "config.fifo is not a plain file", 2},
        {"a device as the config file", [](const Places&) {}, withConfig("/dev/zero"), kWaitAndQuit,
         "the config file /dev/zero is not a plain file", 2},
        {"a config file larger than a config file can be",
         [](const Places& places) {
             test::writeFileContent(places.drive / "large.conf", "scale = 2\n");
             fs::resize_file(places.drive / "large.conf", kTwoGigabytes);
         },
         withConfig("DRIVE/large.conf"), kWaitAndQuit, "large.conf holds more than 65536 bytes", 2},
        {"a NUL in a config line",
         [](const Places& places) { test::writeFileContent(places.drive / "nul.conf", "scale = 2\0garbage\n"s); },
         withConfig("DRIVE/nul.conf"), kWaitAndQuit, "nul.conf, line 1: a control character in the line", 2},
        {"a FIFO as a link file",
         [](const Places& places) {
             fs::remove(places.drive / "TESSARIN" / "desktop" / "2.lnk");
             makeFifo(places.drive / "TESSARIN" / "desktop" / "2.lnk");
         },
         kStart, kWaitAndQuit, "Path/File access error in LoadLinks: C:\\TESSARIN\\desktop\\2.lnk", 1},
        // The shell reads a link's four lines, and so does the check: the
        // rest of a huge link file is not read, and the link is checked.
        {"a link file of 2 GB under --check-drive",
         [](const Places& places) {
             const fs::path link = places.drive / "TESSARIN" / "desktop" / "3.lnk";
             test::writeFileContent(link, "y\r\nLong\r\nC:\\\r\n" + std::string(130, 'x') + "\r\n");
             fs::resize_file(link, kTwoGigabytes);
         },
         check, "", "the command has 130 characters", 1},
        {"a settings file of 2 GB under --check-drive",
         [](const Places& places) { fs::resize_file(places.drive / "TESSARIN" / "tessarin.ini", kTwoGigabytes); },
         check, "", "more than the 65536 a settings file may hold", 1},
        // One shell per drive, whatever path leads to it and whatever
        // runtime folder each run has.
        {"a second run on a drive held through a symbolic link",
         [](const Places& places) {
             const fs::path link = places.drive.parent_path() / "link-to-drive";
             fs::create_directory_symlink(places.drive, link);
             holdDrive(places, link, {});
         },
         kStart, kWaitAndQuit, "is in use by another tessarin", 2},
        {"a second run on a drive held with another runtime folder",
         [](const Places& places) {
             const fs::path runtime = places.drive.parent_path() / "runtime";
             fs::create_directory(runtime);
             holdDrive(places, places.drive, runtime);
         },
         kStart, kWaitAndQuit, "is in use by another tessarin", 2},
    };
}

// Scripts that end in a quit while a program runs in front of the shell:
// the program gets the rest of the last wait, as at a script's end, and
// the run ends. The demo drive's fifth link is its number game.
std::vector<HostileDrive> scriptRows() {
    const auto asMade = [](const Places&) {};
    return {
        {"a quit while a link's DOS program runs in DOSBox", asMade, kStartInDosBox, "wait 8\nclick 50 135\nwait 2\nquit\n",
         "the command guess still ran: it is asked to end", 0},
        {"a quit while the stored game runs in DOSBox", asMade, kStartInDosBox, "wait 8\nkey o\nwait 1\nkey x\nwait 3\nquit\n",
         "DOSBox still ran HETSPEL.QSX: it was asked to end", 0},
    };
}

TEST_F(HostileDriveTest, NothingOutsideTheDriveChangesAndNothingRuns) {
    std::vector<HostileDrive> rows;
    for (auto group : {journalRows, trustRows, inputRows, scriptRows}) {
        std::vector<HostileDrive> more = group();
        rows.insert(rows.end(), more.begin(), more.end());
    }
    check(rows);
}

}  // namespace
