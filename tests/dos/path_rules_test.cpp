// The rules of a DOS path as written, without a disk.
#include "dos/path_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Names = std::vector<std::string>;

// A path is judged by its text alone. The drive letter comes back in upper case, or as 0 if none
// is written, and it is independent of fromRoot: "c:desktop" has a drive but starts from that
// drive's current directory. Repeated separators count as one, so "a\\\\b//c" gives a, b and c.
TEST(PathRules, PathsComeApartIntoDriveAndNames) {
    struct Case {
        const char* path;
        bool wellFormed;
        char drive;
        bool fromRoot;
        Names names;
        // True for a bare root as well: "C:\\" has no names, yet ends in a separator.
        bool trailingSeparator;
    };
    const std::vector<Case> cases = {
        {"C:\\TESSARIN\\desktop\\1.lnk", true, 'C', true, {"TESSARIN", "desktop", "1.lnk"}, false},
        {"c:desktop", true, 'C', false, {"desktop"}, false},
        {"C:", true, 'C', false, {}, false},
        {"C:\\", true, 'C', true, {}, true},
        {"/tessarin/", true, 0, true, {"tessarin"}, true},
        {"a\\\\b//c", true, 0, false, {"a", "b", "c"}, false},
        {"..\\.\\x.txt", true, 0, false, {"..", ".", "x.txt"}, false},
        {"z:..", true, 'Z', false, {".."}, false},
        {"name with blanks.txt", true, 0, false, {"name with blanks.txt"}, false},
        {"\x82t\xE9.txt", true, 0, false, {"\x82t\xE9.txt"}, false},
        // Refused: nothing, a drive that is no letter, and the characters
        // DOS keeps for wildcards, redirection, drives and control.
        {"", false, 0, false, {}, false},
        {"1:\\x", false, 0, false, {}, false},
        {"x:y:z", false, 'X', false, {}, false},
        {"a*b", false, 0, false, {}, false},
        {"what?", false, 0, false, {}, false},
        {"C:\\a|b\\c", false, 'C', true, {}, false},
        {"a<b", false, 0, false, {}, false},
        {"a>b", false, 0, false, {}, false},
        {"say\"", false, 0, false, {}, false},
        {"tab\there", false, 0, false, {}, false},
        {"del\x7F", false, 0, false, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        dos::PathParts parts = dos::splitPath(c.path);
        EXPECT_EQ(parts.wellFormed, c.wellFormed);
        // For a refused path only the empty name list is compared; the drive and the two flags in
        // those rows are not checked.
        if (!c.wellFormed) {
            EXPECT_TRUE(parts.names.empty());
            continue;
        }
        EXPECT_EQ(parts.drive, c.drive);
        EXPECT_EQ(parts.fromRoot, c.fromRoot);
        EXPECT_EQ(parts.names, c.names);
        EXPECT_EQ(parts.trailingSeparator, c.trailingSeparator);
    }
}

TEST(PathRules, DotsMoveLexicallyAndStopAtTheRoot) {
    struct Case {
        // The directory the walk starts in, as names counted from the root.
        Names from;
        Names names;
        Names result;
    };
    const std::vector<Case> cases = {
        {{"TESSARIN"}, {"desktop", "1.lnk"}, {"TESSARIN", "desktop", "1.lnk"}},
        {{"TESSARIN", "desktop"}, {".."}, {"TESSARIN"}},
        {{"TESSARIN"}, {".", ".", "x"}, {"TESSARIN", "x"}},
        {{}, {"..", "..", "etc", "passwd"}, {"etc", "passwd"}},
        {{"a"}, {"..", "..", "..", "b"}, {"b"}},
        {{"a"}, {"b", "..", "c", ".."}, {"a"}},
        // Names are not looked at: "..." is a name, not a way up.
        {{"a"}, {"..."}, {"a", "..."}},
    };
    // Each ".." drops the last name, if there is one. From {"a"}, the names "..", "..", "..", "b"
    // first remove a, then twice find nothing to remove, and end as {"b"}.
    for (const Case& c : cases) EXPECT_EQ(dos::walkNames(c.from, c.names), c.result);
}

TEST(PathRules, DirectoriesSplitAndJoin) {
    EXPECT_EQ(dos::splitDirectory("\\TESSARIN\\DESKTOP"), (Names{"TESSARIN", "DESKTOP"}));
    // The root and the empty string both split into no names, so joining gives "\\" for either and
    // the empty string does not survive a round trip.
    EXPECT_EQ(dos::splitDirectory("\\"), Names{});
    EXPECT_EQ(dos::splitDirectory(""), Names{});
    EXPECT_EQ(dos::joinDirectory({"TESSARIN", "DESKTOP"}), "\\TESSARIN\\DESKTOP");
    EXPECT_EQ(dos::joinDirectory({}), "\\");
}

TEST(PathRules, OnlyAsciiLettersFoldCase) {
    EXPECT_TRUE(dos::sameNameIgnoringCase("Tessarin.INI", "tESSARIN.ini"));
    EXPECT_TRUE(dos::sameNameIgnoringCase("", ""));
    // A trailing blank is part of the name.
    EXPECT_FALSE(dos::sameNameIgnoringCase("dat1.cfg", "dat1.cfg "));
    EXPECT_FALSE(dos::sameNameIgnoringCase("dat1", "dat2"));
    // Bytes above 127 and the neighbours of the letters stay themselves.
    EXPECT_FALSE(dos::sameNameIgnoringCase("\x82", "\x90"));
    // These pairs differ by 0x20, just as 'A' and 'a' do, so a comparison that ignored that bit
    // without checking for letters would wrongly match them.
    EXPECT_FALSE(dos::sameNameIgnoringCase("@[", "`{"));
    EXPECT_EQ(dos::upperLetter('z'), 'Z');
    EXPECT_EQ(dos::upperLetter('{'), '{');
    EXPECT_EQ(dos::lowerLetter('A'), 'a');
    // This byte is negative where char is signed, and must still come back unchanged.
    EXPECT_EQ(dos::lowerLetter('\xC4'), '\xC4');
}

}  // namespace
