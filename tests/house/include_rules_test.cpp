// The house rule on includes, which the build checks the tree against
// (tools/house_check): a small tree with one fault of each kind shows that
// the check sees the fault; and the tree's files keep to their folders.
#include "house_check/include_rules.h"
#include "house_check/link_rules.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// One line for each violation, in the form file:line: include - reason. It serves only as the text
// of a failed check.
std::string describe(const std::vector<house::Violation>& violations) {
    std::ostringstream text;
    for (const house::Violation& v : violations)
        text << v.file << ":" << v.line << ": " << v.include << " - " << v.reason << "\n";
    return text.str();
}

TEST(HouseRule, NoTwoSourceFilesShareABaseName) {
    std::map<std::string, std::string> firstWithName;
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(TESSARIN_SOURCE_DIR) / "src")) {
        if (!entry.is_regular_file()) continue;
        const std::string extension = entry.path().extension().string();
        if (extension != ".h" && extension != ".cpp") continue;
        const std::string base = entry.path().stem().string();
        const std::string folder = entry.path().parent_path().string();
        // emplace keeps the entry that is already there, so `found` is the first folder seen with
        // this name whether or not this file was added. Which of two clashing folders is called
        // the first depends on the order of the directory walk, which is unspecified.
        const auto [found, added] = firstWithName.emplace(base, folder);
        EXPECT_TRUE(added || found->second == folder)
            << base << " is in " << found->second << " and in " << folder;
    }
}

// Source files are listed in CMake, never globbed: each .cpp file of src/,
// tools/ and tests/ is named in the CMakeLists.txt of its tree (by its path
// from that file's folder; a fuzz target by its name), so a file that is in
// no list is seen here.
TEST(HouseRule, EverySourceFileIsListedInCMake) {
    // Two passes: the first reads the text of the CMakeLists.txt files, the second looks up each
    // source in them. The lists must all be read before the lookup, since a file may be named in a
    // list several folders above it.
    const fs::path root = TESSARIN_SOURCE_DIR;
    std::map<fs::path, std::string> listings;  // folder of a CMakeLists.txt, its text
    for (const char* top : {"src", "tools", "tests", "bench"})
        for (const auto& entry : fs::recursive_directory_iterator(root / top))
            if (entry.path().filename() == "CMakeLists.txt") {
                std::ifstream in(entry.path());
                listings[entry.path().parent_path()] = std::string(std::istreambuf_iterator<char>(in), {});
            }
    for (const char* top : {"src", "tools", "tests"})
        for (const auto& entry : fs::recursive_directory_iterator(root / top)) {
            if (!entry.is_regular_file() || entry.path().extension() != ".cpp") continue;
            bool listed = false;
            // Goes up from the file's own folder and stops below the root, whose own
            // CMakeLists.txt is not asked. This file, for example, is sought as
            // "include_rules_test.cpp" in a list of tests/house, if there is one, and then as
            // "house/include_rules_test.cpp" in that of tests.
            for (fs::path folder = entry.path().parent_path(); !listed && folder != root; folder = folder.parent_path()) {
                const auto found = listings.find(folder);
                if (found == listings.end()) continue;
                // The path is taken from the folder of the list at hand, so it changes with each
                // step up. generic_string writes it with forward slashes, as CMake lists do.
                const std::string relative = entry.path().lexically_relative(folder).generic_string();
                listed = found->second.find(relative) != std::string::npos;
                // The fuzz targets are made from their names: fuzz_<name>.cpp.
                const std::string stem = entry.path().stem().string();
                // Such a file counts as listed only if the same list both builds the name from
                // ${name} and has the bare name as a word. Either one alone is not enough.
                if (!listed && stem.starts_with("fuzz_") &&
                    found->second.find("fuzz_${name}.cpp") != std::string::npos) {
                    // The space before the name keeps it from matching the end of a longer word:
                    // for fuzz_menu.cpp the search is for " menu", which "submenu" does not
                    // contain. The 5 is the length of "fuzz_".
                    std::string word = " ";
                    word += stem.substr(5);
                    listed = found->second.find(word) != std::string::npos;
                }
            }
            EXPECT_TRUE(listed) << entry.path().lexically_relative(root).generic_string() << " is in no CMake list";
        }
}

// The layer follows from the path's text, relative to the root. A folder that is not known, a file
// directly in src/ and the tests themselves all give None, while several shell folders share the
// one layer Shell. A new folder under src/ needs a layer before the include check accepts files in
// it.
TEST(HouseRule, FilesBelongToTheirFolderLayer) {
    struct Case {
        const char* path;
        house::Layer layer;
    };
    const Case cases[] = {
        {"src/dos/cp437.h", house::Layer::Dos},
        {"src/machine/vga.cpp", house::Layer::Machine},
        {"src/host/host.h", house::Layer::HostCommon},
        {"src/host/common/png_writer.h", house::Layer::HostCommon},
        {"src/host/system/host_files.h", house::Layer::HostSystem},
        {"src/host/headless/script.cpp", house::Layer::HostHeadless},
        {"src/host/sdl/sdl_host.h", house::Layer::HostSdl},
        {"src/host/web/web_host.h", house::Layer::HostWeb},
        {"src/host/other/x.h", house::Layer::None},
        {"src/platform/runtime.h", house::Layer::Platform},
        {"src/toolkit/button.h", house::Layer::Shell},
        {"src/shared/shell_state.h", house::Layer::Shell},
        {"src/app/boot.cpp", house::Layer::App},
        {"src/drive_check/drive_check.h", house::Layer::DriveCheck},
        {"src/extra/x.h", house::Layer::None},
        {"src/main.cpp", house::Layer::None},
        {"tools/command_interpreter/main.cpp", house::Layer::Tools},
        {"tests/house/include_rules_test.cpp", house::Layer::None},
        {"web/commands/page_command.cpp", house::Layer::Web},
    };
    for (const Case& c : cases) EXPECT_EQ(house::layerOf(c.path), c.layer) << c.path;
}

// A small source tree on disk, new for each test, to which a test adds the files it is about. As
// it stands it has no violation, so whatever the checks report comes from the added files.
class HouseRuleFixture : public ::testing::Test {
protected:
    // One header in every layer, nothing including anything.
    HouseRuleFixture() {
        // mkdtemp writes the chosen letters over the six X in place, so it needs the string's own
        // writable buffer, and `pattern` holds the real path afterwards.
        std::string pattern = (fs::temp_directory_path() / "tessarin-house-XXXXXX").string();
        // Going on without a folder would leave root_ empty and have the files written relative to
        // the working folder. The exception makes the test fail before that.
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        root_ = pattern;
        for (const char* file :
             {"src/dos/d.h", "src/machine/m.h", "src/host/host.h", "src/host/common/c.h", "src/host/headless/h.h",
              "src/host/sdl/s.h", "src/host/web/w.h", "src/platform/dos_services.h", "src/platform/runtime.h", "src/startup/st.h",
              "src/sound/so.h", "src/dialogs/di.h", "src/app/a.h", "src/drive_check/dc.h", "tools/pc/t.h",
              "tools/common/face.h", "web/commands/w.h"})
            write(file, "#pragma once\n");
    }
    ~HouseRuleFixture() override {
        // The overload with an error code does not throw when a file cannot be removed; an
        // exception leaving a destructor would end the whole test program.
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }
    // Makes the folders on the way and replaces a file that is already there. The stream is a
    // temporary, closed at the end of its statement, so the text is complete on disk before a
    // check reads it.
    void write(const std::string& file, const std::string& text) {
        fs::create_directories((root_ / file).parent_path());
        std::ofstream(root_ / file) << text;
    }

    fs::path root_;
};

// Each case adds one file with one include to the tree and takes it away again, so cases neither
// add up nor depend on their order.
TEST_F(HouseRuleFixture, EachKindOfFaultIsFound) {
    struct Case {
        const char* file;
        const char* include;  // the line after "#include "
        const char* reason;   // empty when the include is allowed
    };
    // The reasons are compared as whole texts, so a message reworded in the check must be reworded
    // here. They also settle which rule speaks when two apply: <SDL.h> in a shell folder is
    // reported as SDL's, not as a system header. Quoted names are sought from more than one place:
    // "pc/t.h" leads nowhere from src/platform, though tools/pc/t.h exists, while
    // "../../tools/pc/t.h" is found from the file's own folder.
    const std::vector<Case> cases = {
        // Downwards and within a layer.
        {"src/machine/x.cpp", "\"dos/d.h\"", ""},
        {"src/host/common/x.cpp", "\"host/host.h\"", ""},
        {"src/host/sdl/x.cpp", "\"host/common/c.h\"", ""},
        {"src/platform/x.cpp", "\"host/host.h\"", ""},
        {"src/platform/x.cpp", "\"platform/runtime.h\"", ""},
        {"src/sound/x.cpp", "\"startup/st.h\"", ""},
        {"src/sound/x.cpp", "\"platform/dos_services.h\"", ""},
        {"src/sound/x.cpp", "<cstdint>", ""},
        {"src/app/x.cpp", "\"host/sdl/s.h\"", ""},
        {"src/app/x.cpp", "<unistd.h>", ""},
        {"src/host/system/x.cpp", "<spawn.h>", ""},
        {"src/host/common/x.cpp", "<signal.h>", ""},
        // POSIX below the hosts.
        {"src/platform/x.cpp", "<unistd.h>", "POSIX calls go through host/ (host/system for the platform's)"},
        {"src/platform/x.cpp", "<sys/stat.h>", "POSIX calls go through host/ (host/system for the platform's)"},
        {"src/machine/x.cpp", "<fcntl.h>", "POSIX calls go through host/ (host/system for the platform's)"},
        {"src/host/sdl/x.cpp", "<SDL.h>", ""},
        {"tools/pc/x.cpp", "\"t.h\"", ""},
        {"tools/pc/x.cpp", "\"common/face.h\"", ""},
        {"tools/pc/x.cpp", "\"host/common/c.h\"", ""},
        {"tools/pc/x.cpp", "\"platform/runtime.h\"", ""},
        {"tools/pc/x.cpp", "<SDL.h>", ""},
        // Upwards.
        {"src/dos/x.cpp", "\"machine/m.h\"", "a layer includes from a layer above it"},
        {"src/machine/x.h", "\"host/host.h\"", "a layer includes from a layer above it"},
        {"src/host/common/x.cpp", "\"platform/runtime.h\"", "a layer includes from a layer above it"},
        {"src/platform/x.cpp", "\"startup/st.h\"", "a layer includes from a layer above it"},
        {"src/startup/x.cpp", "\"app/a.h\"", "a layer includes from a layer above it"},
        {"src/machine/x.cpp", "\"../app/a.h\"", "a layer includes from a layer above it"},
        // Hosts.
        {"src/host/headless/x.cpp", "\"host/sdl/s.h\"", "the hosts do not know each other"},
        {"src/host/sdl/x.cpp", "\"host/headless/h.h\"", "the hosts do not know each other"},
        {"src/host/web/x.cpp", "\"host/sdl/s.h\"", "the hosts do not know each other"},
        {"src/host/web/x.cpp", "\"host/common/c.h\"", ""},
        {"src/platform/x.cpp", "\"host/web/w.h\"", "the platform sees the host interface only"},
        {"src/platform/x.cpp", "\"host/sdl/s.h\"", "the platform sees the host interface only"},
        {"src/platform/x.cpp", "\"host/headless/h.h\"", "the platform sees the host interface only"},
        // The shell.
        {"src/dialogs/x.cpp", "\"machine/m.h\"", "the shell calls only the platform"},
        {"src/dialogs/x.cpp", "\"host/host.h\"", "the shell calls only the platform"},
        {"src/dialogs/x.cpp", "\"dos/d.h\"", "the shell calls only the platform"},
        {"src/dialogs/x.cpp", "\"platform/runtime.h\"", "the shell uses only the platform's public headers"},
        {"src/dialogs/x.cpp", "<unistd.h>", "the shell includes no system header but the C++ standard library's"},
        {"src/dialogs/x.cpp", "<sys/stat.h>", "the shell includes no system header but the C++ standard library's"},
        {"src/toolkit/x.cpp", "<SDL.h>", "SDL belongs to host/sdl"},
        // The drive check: below the program, beside the shell, above the platform.
        {"src/drive_check/x.cpp", "\"platform/runtime.h\"", ""},
        {"src/drive_check/x.cpp", "\"host/common/c.h\"", ""},
        {"src/app/x.cpp", "\"drive_check/dc.h\"", ""},
        {"src/drive_check/x.cpp", "\"app/a.h\"", "a layer includes from a layer above it"},
        {"src/drive_check/x.cpp", "\"startup/st.h\"", "the drive check and the shell do not know each other"},
        {"src/sound/x.cpp", "\"drive_check/dc.h\"", "the drive check and the shell do not know each other"},
        {"src/drive_check/x.cpp", "\"host/sdl/s.h\"", "the drive check reads files, not the hosts"},
        {"src/platform/x.cpp", "\"drive_check/dc.h\"", "a layer includes from a layer above it"},
        // SDL elsewhere.
        {"src/machine/x.cpp", "<SDL_audio.h>", "SDL belongs to host/sdl"},
        {"src/platform/x.cpp", "<SDL2/SDL.h>", "SDL belongs to host/sdl"},
        // The separate programs.
        {"tools/pc/x.cpp", "\"startup/st.h\"", "the separate programs do not use the shell"},
        {"tools/pc/x.cpp", "\"app/a.h\"", "the separate programs do not use the shell"},
        {"tools/pc/x.cpp", "\"host/sdl/s.h\"", "the separate programs do not use the hosts"},
        {"src/platform/x.cpp", "\"pc/t.h\"", "names no file of the tree"},
        {"src/platform/x.cpp", "\"../../tools/pc/t.h\"", "src/ does not use the separate programs"},
        // The page's own code.
        {"web/commands/x.cpp", "\"platform/runtime.h\"", ""},
        {"web/commands/x.cpp", "\"t.h\"", ""},
        {"web/commands/x.cpp", "<emscripten.h>", ""},
        {"src/host/web/x.cpp", "<emscripten/html5.h>", ""},
        {"src/platform/x.cpp", "\"../../web/commands/w.h\"", "only the page's own code uses web/"},
        {"tools/pc/x.cpp", "\"../../web/commands/w.h\"", "only the page's own code uses web/"},
        {"src/platform/x.cpp", "<emscripten.h>", "emscripten belongs to host/web and web/"},
        {"web/commands/x.cpp", "<SDL.h>", "SDL belongs to host/sdl"},
        // Names that lead nowhere, and folders outside the layers.
        {"src/machine/x.cpp", "\"machine/gone.h\"", "names no file of the tree"},
        {"src/extra/x.cpp", "<cstdint>", "the file's folder is in no layer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + ": " + c.include);
        // The spaces around the # and the comment behind are legal in C++, so the check has to
        // read past them. For the first case the second line is `  #  include "dos/d.h"  // why`,
        // and a comment line before it makes the include's line number 2 instead of 1.
        write(c.file, std::string("// a file\n  #  include ") + c.include + "  // why\n");
        const std::vector<house::Violation> violations = house::checkIncludes(root_);
        // Removed before anything is judged, since an allowed case leaves the round early below. A
        // file left behind would add its violation to those of the next case.
        fs::remove(root_ / c.file);
        // An empty reason begins with its terminating zero, which marks the include as allowed.
        if (!*c.reason) {
            EXPECT_TRUE(violations.empty()) << describe(violations);
            continue;
        }
        // One include gives one violation, even where several rules forbid it. The test stops here
        // otherwise, because the lines below read the first element.
        ASSERT_EQ(violations.size(), 1u) << describe(violations);
        EXPECT_EQ(violations[0].file, c.file);
        EXPECT_EQ(violations[0].reason, c.reason);
        if (violations[0].line != 0) {
            EXPECT_EQ(violations[0].line, 2);
        }
    }
}

// The shell's folders are all one layer, so the layer order does not forbid them to include each
// other. What is forbidden is a ring among them, which shows only when the includes of all the
// folders are put together.
TEST_F(HouseRuleFixture, ACircleOfShellFoldersIsFound) {
    // Gives startup -> sound; the next file adds dialogs -> startup. That is a chain with an open
    // end, and the include from platform leads out of the shell's folders.
    write("src/startup/a.cpp", "#include \"sound/so.h\"\n#include \"platform/dos_services.h\"\n");
    write("src/dialogs/b.cpp", "#include \"startup/st.h\"\n");
    EXPECT_TRUE(house::findCircle(house::shellFolderIncludes(root_)).empty());

    // sound -> dialogs closes the chain. The answer names the folders in the order of the includes
    // and repeats the first at the end: dialogs, startup, sound, dialogs.
    write("src/sound/c.cpp", "#include \"dialogs/di.h\"\n");
    EXPECT_EQ(house::findCircle(house::shellFolderIncludes(root_)),
              (std::vector<std::string>{"dialogs", "startup", "sound", "dialogs"}));
}

TEST_F(HouseRuleFixture, IncludesInTextAreNotIncludes) {
    // A generator that writes an include into its output is not including it.
    write("tools/pc/gen.cpp", "out << \"#include \\\"startup/st.h\\\"\\n\";\n// #include \"app/a.h\"\n");
    // Both lines of the file name a shell header, which a file in tools/ may not include. If the
    // one in the string or the one in the comment were taken for an include, there would be a
    // violation.
    EXPECT_TRUE(house::checkIncludes(root_).empty());
}

// Three small libraries, a layer each: the check finds the one definition
// that the lowest needs from the highest, and none that is inline (everyone's)
// or that a layer has from below.
TEST_F(HouseRuleFixture, ADefinitionOnlyALayerAboveHasIsFound) {
    // low needs three functions, one of each kind: fromAbove is only in high, shared is inline and
    // defined in both, fromBelow is in lowest. Only the first is a fault.
    write("low.cpp", "int fromAbove(); inline int shared() { return 1; } int fromBelow();\n"
                     "int low() { return fromAbove() + shared() + fromBelow(); }\n");
    write("lowest.cpp", "int fromBelow() { return 2; }\n");
    // high calls low, which lies beneath it, so this need is allowed. Together with fromAbove the
    // two libraries need each other, and just one of the two directions may be reported.
    write("high.cpp", "inline int shared() { return 1; } int fromAbove() { return shared(); } int low();\n"
                      "int high() { return low(); }\n");
    // The sources are compiled and archived but never linked, so the functions each one lacks stay
    // undefined symbols in its archive, which is what the check has to see.
    for (const char* name : {"low", "lowest", "high"}) {
        const std::string source = (root_ / (std::string(name) + ".cpp")).string();
        const std::string object = (root_ / (std::string(name) + ".o")).string();
        const std::string archive = (root_ / (std::string(name) + ".a")).string();
        // The quotes keep a path with spaces in one piece for the shell. A result other than 0
        // stops the test, since a missing archive would say nothing about the rule.
        ASSERT_EQ(std::system((std::string(TESSARIN_CXX) + " -c -o '" + object + "' '" + source + "'").c_str()), 0);
        ASSERT_EQ(std::system((std::string("'") + TESSARIN_AR + "' rcs '" + archive + "' '" + object + "'").c_str()), 0);
    }
    // The number is the height of the layer: lowest 0, low 1, high 2. The archives are handed over
    // out of that order, so the answer has to come from the numbers and not from the place in the
    // list. Here low at 1 needs a symbol that only high at 2 defines, which is the fault; its need
    // of lowest at 0 is not.
    const std::vector<house::LinkViolation> violations = house::checkLinks(
        TESSARIN_NM, {{1, (root_ / "low.a").string()}, {0, (root_ / "lowest.a").string()}, {2, (root_ / "high.a").string()}});
    // Two or more would mean that an allowed need was reported, such as shared or fromBelow; none,
    // that the fault was missed.
    ASSERT_EQ(violations.size(), 1u);
    EXPECT_EQ(violations[0].user, (root_ / "low.a").string());
    EXPECT_EQ(violations[0].provider, (root_ / "high.a").string());
    // The symbol is given in its mangled form: _Z, the length 9 of "fromAbove", the name, and v
    // for an empty parameter list.
    EXPECT_EQ(violations[0].symbol, "_Z9fromAbovev");
}

}  // namespace
