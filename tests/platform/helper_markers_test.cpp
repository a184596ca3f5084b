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
    };
    const std::string longName(60, 'p');
    for (const Case& c : {
             Case{"TESSARIN HELPER pc1\r\nanything after the first line\r\n", "pc1"},
             Case{"TESSARIN HELPER tessarin-command\n", "tessarin-command"},
             Case{"TESSARIN HELPER pc", "pc"},                  // the name ends the file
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
        EXPECT_EQ(platform::helperMarkerName(write("file", c.content)), c.name) << c.content;
    }
    // A first line longer than a marker's is some other file's.
    EXPECT_EQ(platform::helperMarkerName(write("long", "TESSARIN HELPER " + longName + "\r\n")), "");
    EXPECT_EQ(platform::helperMarkerName(folder_ / "missing"), "");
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
