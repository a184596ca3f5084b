// Drives made to do harm, as a friend or a download could hand them over:
// started on each (or checked, or fixed), the program changes nothing
// outside the drive, runs nothing of the drive's, and says what it refused.
//
// Every drive is a copy of one --init-drive made, so it is not the user's
// own. Beside it lies `outside`, a folder of the user's files; a row's drive
// names it to take or change them, or names `outside/RAN` for a command to
// leave behind. The folder's checksum must be the same after the run.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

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

// Link journals and the link editor's writes (each group's rows are its own
// function, so that the one table below reads as one).
std::vector<HostileDrive> journalRows() {
    return {
        {"a journal that names a folder outside",
         [](const Places& places) {
             test::writeFileContent(places.drive / "TESSARIN" / "desktop" / ".tessarin-journal",
                                    "./../../../V/Documents\0.1-1.new\nstolen\nend\n"s);
         },
         kStart, kWaitAndQuit, "", 0},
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

// Bounded input, the drive lock, --check-drive --fix.
std::vector<HostileDrive> inputRows() { return {}; }

// Scripts that end while a program runs in front of the shell.
std::vector<HostileDrive> scriptRows() { return {}; }

TEST_F(HostileDriveTest, NothingOutsideTheDriveChangesAndNothingRuns) {
    std::vector<HostileDrive> rows;
    for (auto group : {journalRows, trustRows, inputRows, scriptRows}) {
        std::vector<HostileDrive> more = group();
        rows.insert(rows.end(), more.begin(), more.end());
    }
    check(rows);
}

}  // namespace
