// The register of files being written: what a process that is gone left
// is removed at the next start, and nothing else.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "host/system/replaced_file.h"
#include "host/system/temporary_files.h"
#include "support/saved_variable.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// A process id that is surely gone: a child that ended and was reaped.
pid_t goneProcess() {
    // The parent gets the child's number here and the child gets 0, so only the child takes the
    // next line's exit.
    const pid_t child = fork();
    // _exit ends the child at once, without the exit handlers and the stdio buffers it shares by
    // copy with the test process, which would otherwise run and be written twice.
    if (child == 0) _exit(0);
    int status = 0;
    // Until it is reaped, an ended child is a zombie and its number still names an existing
    // process.
    waitpid(child, &status, 0);
    return child;
}

// Points the state folder and the temporary folder of the environment into a folder of the test's
// own, so that a start's clearing finds only what the test put there.
class TemporaryFilesTest : public ::testing::Test {
protected:
    TemporaryFilesTest() : folder(test::makeTempFolder("temporaries")) {
        setenv("XDG_STATE_HOME", (folder / "state").c_str(), 1);
        setenv("TMPDIR", (folder / "tmp").c_str(), 1);
        fs::create_directories(folder / "tmp");
        // Made ahead, as is_empty throws on a missing folder and create_symlink needs the parent
        // to exist.
        fs::create_directories(writing);
    }
    ~TemporaryFilesTest() override { fs::remove_all(folder); }

    static void put(const fs::path& path) { std::ofstream(path) << "x"; }

    // Built before the constructor's body calls setenv, so these two meet the variables as they
    // were outside the test.
    test::SavedVariable state_{"XDG_STATE_HOME"}, tmpdir_{"TMPDIR"};
    fs::path folder;
    // Uses `folder`, so it must stay declared after it: members are initialised in the order of
    // declaration.
    fs::path writing = folder / "state" / "tessarin" / "writing";
};

TEST_F(TemporaryFilesTest, ACommittedOrDiscardedTemporaryLeavesNothing) {
    // Commit goes first, so the second round discards over a target that exists, and the check
    // after the loop also shows that discarding left it there.
    for (const bool commit : {true, false}) {
        host::Result<host::ReplacedFile> file = host::ReplacedFile::open(folder / "tsx.ini");
        ASSERT_TRUE(file.ok()) << file.failure().what();
        const fs::path temporary = folder / file->temporaryName();
        EXPECT_TRUE(fs::exists(temporary));
        // With process 4711 the name is ".tsx.ini.4711-", then more, then ".tmp": the owner can be
        // read from the name alone.
        EXPECT_TRUE(file->temporaryName().starts_with(".tsx.ini." + std::to_string(getpid()) + "-"));
        EXPECT_TRUE(file->temporaryName().ends_with(".tmp"));
        // Must stop the test when it fails: the next line dereferences the folder's first entry,
        // which an empty folder does not have.
        ASSERT_FALSE(fs::is_empty(writing)) << "registered while it is written";
        EXPECT_EQ(fs::read_symlink(fs::directory_iterator(writing)->path()), temporary);
        if (commit) {
            ASSERT_TRUE(file->write("2\r\n").ok());
            EXPECT_TRUE(file->commit().ok());
        } else {
            file->discard();
        }
        EXPECT_FALSE(fs::exists(temporary));
        EXPECT_TRUE(fs::is_empty(writing));
    }
    EXPECT_TRUE(fs::exists(folder / "tsx.ini"));
}

// Only what is of the program's naming and of a process that is gone.
TEST_F(TemporaryFilesTest, AStartRemovesWhatProcessesThatAreGoneLeft) {
    const std::string gone = std::to_string(goneProcess());
    // The parent is still running, and is another process than this one, so its files stay because
    // it lives and not because they are the test's own.
    const std::string alive = std::to_string(getppid());
    struct Left {
        fs::path file;      // below `folder`
        std::string entry;  // the register entry leading to it
        bool removed;
    };
    // With 4711 gone, entry "4711-3" leads to ".tsx.ini.4711-3.tmp" and both go. Entry "4711-5"
    // leads to a file numbered 9, so the numbers disagree and the file stays.
    const Left cases[] = {
        {".tsx.ini." + gone + "-3.tmp", gone + "-3", true},
        {".tsx.ini." + alive + "-3.tmp", alive + "-3", false},
        // An entry whose file is not of its own naming: the file stays.
        {"tsx.ini", gone + "-4", false},
        {".other." + gone + "-9.tmp", gone + "-5", false},
    };
    for (const Left& c : cases) {
        put(folder / c.file);
        fs::create_symlink(folder / c.file, writing / c.entry);
    }
    // The middle part of the name is the owner's number. The third folder's owner is gone too, but
    // its "tessarin-run" beginning is not one that is cleared.
    const fs::path staleFolder = folder / "tmp" / ("tessarin-headless-" + gone + "-AbCdEf");
    const fs::path liveFolder = folder / "tmp" / ("tessarin-dos-" + alive + "-AbCdEf");
    const fs::path otherFolder = folder / "tmp" / ("tessarin-run-" + gone + "-AbCdEf");
    for (const fs::path& made : {staleFolder, liveFolder, otherFolder}) {
        fs::create_directories(made);
        // Content makes the stale folder one that a plain remove would refuse, and lets the other
        // two be checked for what they hold.
        put(made / "inside");
    }

    host::removeStaleTemporaries();

    for (const Left& c : cases) {
        SCOPED_TRACE(c.file.string());
        EXPECT_EQ(fs::exists(folder / c.file), !c.removed);
        // An entry goes by its own process number, even where the file it leads to stays: the last
        // two cases lose the entry and keep the file.
        const bool entryGoes = c.entry.starts_with(gone);
        // is_symlink looks at the link itself; exists would follow it and call a link to a removed
        // file missing.
        EXPECT_EQ(fs::is_symlink(writing / c.entry), !entryGoes);
    }
    EXPECT_FALSE(fs::exists(staleFolder));
    EXPECT_TRUE(fs::exists(liveFolder / "inside"));
    EXPECT_TRUE(fs::exists(otherFolder / "inside"));
}

TEST_F(TemporaryFilesTest, APrivateFolderNamesItsProcess) {
    const fs::path made = host::makePrivateFolder("tessarin-dos");
    // An empty path is the failure answer, and there would be no name to check after it.
    ASSERT_FALSE(made.empty());
    EXPECT_EQ(made.parent_path(), folder / "tmp");
    EXPECT_TRUE(made.filename().string().starts_with("tessarin-dos-" + std::to_string(getpid()) + "-"));
    host::removeStaleTemporaries();
    EXPECT_TRUE(fs::is_directory(made)) << "this process's own stays";
}

}  // namespace
