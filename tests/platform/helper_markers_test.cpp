// Marker files: which files stand for an installed helper, and which
// helper they are run as.
#include "platform/helper_markers.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

class HelperMarkersTest : public ::testing::Test {
protected:
    HelperMarkersTest() : folder_(test::makeTempFolder("markers")) {}
    ~HelperMarkersTest() override { fs::remove_all(folder_); }

    fs::path write(const std::string& name, const std::string& content) {
        const fs::path path = folder_ / name;
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }

    fs::path folder_;
};

TEST_F(HelperMarkersTest, OnlyAFirstLineOfTheMagicAndANameIsAMarker) {
    struct Case {
        const char* content;
        const char* name;  // "" when the file is no marker
        const char* file = "pc1";
    };
    const std::string longName(60, 'p');
    for (const Case& c : {
             Case{"TESSARIN HELPER pc1\r\nanything after the first line\r\n", "pc1"},
             Case{"TESSARIN HELPER tessarin-command\n", "tessarin-command", "COMMAND.COM"},
             Case{"TESSARIN HELPER pc", "pc", "pc"},            // the name ends the file
             Case{"TESSARIN HELPER pc9\r\n", "pc9"},            // a name, though of no helper
             Case{"TESSARIN HELPER \r\n", ""},                  // no name
             Case{"TESSARIN HELPER pc1 and more\r\n", ""},      // more on the line
             Case{"TESSARIN HELPER PC1\r\n", ""},               // helpers are named in lower case
             Case{"TESSARIN HELPER ../../bin/sh\r\n", ""},      // no path
             Case{"TESSARIN HELPER pc1\r", ""},                 // a CR without its LF
             Case{"tessarin helper pc1\r\n", ""},
             Case{" TESSARIN HELPER pc1\r\n", ""},
             Case{"#!/bin/sh\nTESSARIN HELPER pc1\n", ""},
             Case{"", ""},
         }) {
        EXPECT_EQ(platform::helperMarkerName(write(c.file, c.content)), c.name) << c.content;
    }
    // A first line longer than a marker's is some other file's.
    EXPECT_EQ(platform::helperMarkerName(write("long", "TESSARIN HELPER " + longName + "\r\n")), "");
    EXPECT_EQ(platform::helperMarkerName(folder_ / "missing"), "");
}

// A marker stands for its helper only in a file of that helper's name, so
// that the speaker player's file cannot switch the computer off.
TEST_F(HelperMarkersTest, AMarkerCountsOnlyAtItsHelpersName) {
    struct Case {
        const char* file;
        const char* content;
        const char* name;
    };
    for (const Case& c : {Case{"pc1", "TESSARIN HELPER pc1\r\n", "pc1"},
                          Case{"PC1.COM", "TESSARIN HELPER pc1\r\n", "pc1"},
                          Case{"pc", "TESSARIN HELPER pc1\r\n", ""},
                          Case{"pc2", "TESSARIN HELPER pc1\r\n", ""},
                          Case{"pc1x", "TESSARIN HELPER pc1\r\n", ""},
                          Case{"COMMAND.COM", "TESSARIN HELPER tessarin-command\r\n", "tessarin-command"},
                          Case{"tessarin-command", "TESSARIN HELPER tessarin-command\r\n", "tessarin-command"},
                          Case{"SHELL.COM", "TESSARIN HELPER tessarin-command\r\n", ""},
                          Case{"COMMAND.COM", "TESSARIN HELPER pc1\r\n", ""}}) {
        const fs::path file = write(c.file, c.content);
        EXPECT_EQ(platform::helperMarkerName(file), c.name) << c.file;
        // What it says all the same, for the message that it ran nothing.
        EXPECT_NE(platform::markerContentName(file), "") << c.file;
    }
    // A helper's name in a command, as a path or with an extension.
    EXPECT_EQ(platform::helperOfName("C:\\TESSARIN\\PC"), "pc");
    EXPECT_EQ(platform::helperOfName("pc1.com"), "pc1");
    EXPECT_EQ(platform::helperOfName("COMMAND"), "tessarin-command");
    EXPECT_EQ(platform::helperOfName("x-www-browser"), "");
}

TEST_F(HelperMarkersTest, OnlyTheHelpersNamesResolveAndOnlyToExecutables) {
    const fs::path helpers = folder_ / "helpers";
    fs::create_directories(helpers);
    for (const char* name : {"tessarin-command", "pc", "pc1", "sh"}) {
        std::ofstream(helpers / name) << "#!/bin/sh\n";
        fs::permissions(helpers / name, fs::perms::owner_all);
    }
    std::ofstream(helpers / "pc2") << "#!/bin/sh\n";  // not executable
    EXPECT_EQ(platform::helperProgram(helpers, "tessarin-command"), helpers / "tessarin-command");
    EXPECT_EQ(platform::helperProgram(helpers, "pc"), helpers / "pc");
    EXPECT_EQ(platform::helperProgram(helpers, "pc1"), helpers / "pc1");
    EXPECT_EQ(platform::helperProgram(helpers, "pc2"), fs::path());
    EXPECT_EQ(platform::helperProgram(helpers, "sh"), fs::path());  // there, but no helper
    EXPECT_EQ(platform::helperProgram(folder_ / "nowhere", "pc"), fs::path());
    EXPECT_EQ(platform::helperProgram({}, "pc"), fs::path());
}

}  // namespace
