// Opening, renaming and removing beneath a drive's folder: links that stay
// inside work, nothing resolves outside, by the kernel's check and by the
// walk that stands in for it.
#include "host/system/beneath_folder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using host::BeneathFolder;
using host::BeneathResolution;

void write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// A file that can't be opened reads as an empty string, so a comparison with expected content
// fails for a missing file too.
std::string read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// drive/ with links that stay in it and links that leave it for outside/.
class BeneathFolderTest : public ::testing::Test {
protected:
    BeneathFolderTest() : base_(test::makeTempFolder("beneath")), drive_(base_ / "drive") {
        write(drive_ / "a" / "file.txt", "a");
        write(drive_ / "b" / "file.txt", "b");
        write(base_ / "outside" / "secret", "secret");
        // A relative target counts from the link's own folder: from drive/a, ../b/file.txt is
        // drive/b/file.txt, while ../../outside/secret below climbs to the folder beside the
        // drive.
        fs::create_symlink("../b/file.txt", drive_ / "a" / "inside-link");
        fs::create_symlink(drive_ / "b" / "file.txt", drive_ / "a" / "absolute-in");
        fs::create_symlink("../../outside/secret", drive_ / "a" / "out-link");
        fs::create_symlink(base_ / "outside" / "secret", drive_ / "a" / "absolute-out");
        fs::create_symlink("a", drive_ / "folder-link");
        fs::create_symlink("../outside", drive_ / "folder-out");
    }
    ~BeneathFolderTest() override {
        // The choice is not held by one BeneathFolder but applies to those already made, and tests
        // leave it at Walk. Putting Kernel back keeps it from reaching the next test.
        host::chooseBeneathResolution(BeneathResolution::Kernel);
        fs::remove_all(base_);
    }

    // The content read through the folder, or "refused".
    std::string opened(const BeneathFolder& drive, const std::string& relative) const {
        const int descriptor = drive.open(relative, O_RDONLY);
        // Either error counts as a refusal. Any other shows its number, so a file that is merely
        // missing can't pass for a refused one.
        if (descriptor < 0) return errno == EXDEV || errno == ELOOP ? "refused" : "errno " + std::to_string(errno);
        char buffer[64];
        const ssize_t got = ::read(descriptor, buffer, sizeof buffer);
        ::close(descriptor);
        // A failed read gives -1, which as a size would be enormous; it becomes an empty string
        // instead.
        return std::string(buffer, static_cast<std::size_t>(got < 0 ? 0 : got));
    }

    // Members are initialised in the order they are declared, and drive_ is built from base_, so
    // base_ has to stay first.
    fs::path base_;
    fs::path drive_;
};

TEST_F(BeneathFolderTest, NothingOpensOutsideAndLinksInsideWork) {
    struct Case {
        const char* path;
        const char* byKernel;  // what opening gives, the kernel checking
        const char* byWalk;    // the same, walked component by component
    };
    // The two ways differ only for links that stay inside: the kernel follows them, the walk
    // refuses them. A plain .. that stays below the root works with both, as a/../b/file.txt
    // shows.
    const Case cases[] = {
        {"a/file.txt", "a", "a"},
        {"a/../b/file.txt", "b", "b"},
        {"a/inside-link", "b", "refused"},
        {"folder-link/file.txt", "a", "refused"},
        {"a/out-link", "refused", "refused"},
        {"a/absolute-out", "refused", "refused"},
        {"folder-out/secret", "refused", "refused"},
        {"../outside/secret", "refused", "refused"},
        {"a/../../outside/secret", "refused", "refused"},
    };
    const BeneathFolder drive(drive_);
    ASSERT_TRUE(drive.valid());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        host::chooseBeneathResolution(BeneathResolution::Kernel);
        EXPECT_EQ(opened(drive, c.path), c.byKernel);
        host::chooseBeneathResolution(BeneathResolution::Walk);
        EXPECT_EQ(opened(drive, c.path), c.byWalk);
    }
    // A path that is not relative, or that a NUL would cut short.
    EXPECT_LT(drive.open(base_ / "outside" / "secret", O_RDONLY), 0);
    // The explicit length of 32 keeps the bytes after the NUL. Passed on as a C string, the path
    // would end at a/file.txt and open that file.
    EXPECT_LT(drive.open(std::string("a/file.txt\0/../../outside/secret", 32), O_RDONLY), 0);
}

TEST_F(BeneathFolderTest, AWriteLandsWhereALinkInsideLeadsAndNowhereOutside) {
    struct Case {
        const char* path;
        int error;
        const char* lands;  // the place's path below the drive, normalised
    };
    // Links are followed to the file they lead to, even by an absolute target, so a/absolute-in
    // lands at b/file.txt. The last name need not exist yet, as a/new.txt shows. On an error the
    // place's path is not looked at.
    const Case cases[] = {
        {"a/file.txt", 0, "a/file.txt"},
        {"a/new.txt", 0, "a/new.txt"},
        {"a/inside-link", 0, "b/file.txt"},
        {"a/absolute-in", 0, "b/file.txt"},
        {"a/out-link", EXDEV, ""},
        {"a/absolute-out", EXDEV, ""},
        {"folder-out/secret", EXDEV, ""},
    };
    const BeneathFolder drive(drive_);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const BeneathFolder::Place place = drive.writePlace(c.path);
        EXPECT_EQ(place.error, c.error);
        if (c.error == 0) {
            // The place may be spelt with steps such as a/../b/file.txt; normalising makes that
            // b/file.txt before comparing.
            EXPECT_EQ(place.relative.lexically_normal().string(), c.lands);
        }
    }
    // A path given from outside the root is no path below it.
    EXPECT_FALSE(drive.relativeOf(base_ / "outside" / "secret").inside);
    // This path begins with the drive's own path, yet its .. leads out, so comparing beginnings
    // alone would not be enough.
    EXPECT_FALSE(drive.relativeOf(drive_ / ".." / "outside").inside);
    EXPECT_EQ(drive.relativeOf(drive_ / "a" / "file.txt").path, fs::path("a/file.txt"));
}

TEST_F(BeneathFolderTest, RenamesAndRemovalsStayInside) {
    // Every call in the loop must be refused and change nothing, so the second way starts from the
    // same files as the first.
    for (const BeneathResolution resolution : {BeneathResolution::Kernel, BeneathResolution::Walk}) {
        host::chooseBeneathResolution(resolution);
        const BeneathFolder drive(drive_);
        EXPECT_NE(drive.rename("a/file.txt", "folder-out/taken"), 0);
        EXPECT_NE(drive.rename("folder-out/secret", "a/stolen"), 0);
        EXPECT_NE(drive.unlink("folder-out/secret"), 0);
        EXPECT_NE(drive.unlink("a/.."), 0);
        EXPECT_EQ(read(base_ / "outside" / "secret"), "secret");
        EXPECT_FALSE(fs::exists(base_ / "outside" / "taken"));
    }
    // A link inside is removed as a link: what it leads to stays.
    const BeneathFolder drive(drive_);
    // The loop ends with Walk chosen, so this removal and the rename below run that way.
    EXPECT_EQ(drive.unlink("a/out-link"), 0);
    EXPECT_EQ(read(base_ / "outside" / "secret"), "secret");
    EXPECT_EQ(drive.rename("a/file.txt", "b/moved.txt"), 0);
    EXPECT_EQ(read(drive_ / "b" / "moved.txt"), "a");
}

TEST(PlainName, OnlyAnEntryOfOneFolder) {
    EXPECT_TRUE(host::isPlainName("1.lnk"));
    EXPECT_TRUE(host::isPlainName(".1.lnk.7-1.new"));
    // None of these names one entry: the empty name names nothing, the dots mean the folder itself
    // and its parent, a slash leads through another folder, and a NUL would cut "a\0b" to "a". A
    // leading dot alone is fine, as the temporary's name above shows.
    for (const std::string& name : {std::string(), std::string("."), std::string(".."), std::string("a/b"),
                                   std::string("../x"), std::string("a\0b", 3)})
        EXPECT_FALSE(host::isPlainName(name)) << name;
}

}  // namespace
