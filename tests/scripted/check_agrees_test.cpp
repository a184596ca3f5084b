// The drive check and the shell agree: on drives that stop the shell at
// start, the check names the very failure the shell then ends with. They
// share the platform's drive mapping, path rules and conversions, but each
// reads the settings file in its own way (the shell step by step through
// the platform's file operations, the check as text in
// drive_check/settings_check.cpp), so these drives are what keeps the two
// grammars one.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "support/fixture_drive.h"
#include "support/run_shell.h"
#include "support/temp_folder.h"
#include "tools/run_tool.h"

namespace fs = std::filesystem;

namespace {

// The eleven colour lines that follow the first one. A case puts its own first value in front, so
// 16 or 99999 is the one line that differs between the two colour drives.
const std::string kColoursAfterDesktop = "1\r\n15\r\n0\r\n7\r\n15\r\n8\r\n7\r\n0\r\n15\r\n8\r\n7\r\n[end colours]\r\n";

struct Broken {
    const char* name;
    // Runs before the drive is written and changes what the fixture will write.
    std::function<void(test::FixtureDrive&)> configure;
    // Runs after the drive is written, since it overwrites or removes files that must already be
    // there.
    std::function<void(const fs::path&)> plant;
};

void noChange(test::FixtureDrive&) {}
void noPlant(const fs::path&) {}

const Broken kBroken[] = {
    {"a line too long for a text", noChange,
     [](const fs::path& d) { std::ofstream(d / "TESSARIN" / "tsx.ini") << std::string(40000, '3') << "\r\n"; }},
    {"an empty link file", [](auto& f) { f.links[2] = ""; }, noPlant},
    {"a link of one line", [](auto& f) { f.links[7] = "y\r\n"; }, noPlant},
    {"no settings", noChange, [](const fs::path& d) { fs::remove(d / "TESSARIN" / "tessarin.ini"); }},
    {"a sound section without its end", [](auto& f) { f.settings += "[sound]\r\n1\r\n"; }, noPlant},
    {"desktop colour 16", [](auto& f) { f.settings = "[colours]\r\n16\r\n" + kColoursAfterDesktop; }, noPlant},
    {"a colour too large", [](auto& f) { f.settings = "[colours]\r\n99999\r\n" + kColoursAfterDesktop; }, noPlant},
    {"no installation folder", [](auto& f) { f.homeDir = "C:\\ELSEWHERE\\"; }, noPlant},
};

// The failure in `text` after "with \"": the shell's message.
std::string quotedFailure(const std::string& text) {
    const std::size_t start = text.find("with \"");
    if (start == std::string::npos) return {};
    // The search starts 6 characters on, past the opening quote: in `with "Disk full"` start is 0,
    // end is 15, and the 9 characters between are returned. Without a closing quote, substr stops
    // at the end of the text.
    const std::size_t end = text.find('"', start + 6);
    return text.substr(start + 6, end - start - 6);
}

TEST(CheckAgreesWithTheShell, OnEveryDriveThatStopsTheShellAtStart) {
    const fs::path drive = test::makeTempFolder("agree-drive");
    for (const Broken& broken : kBroken) {
        SCOPED_TRACE(broken.name);
        // Files planted for the previous case, such as the overlong tsx.ini, must not reach this
        // one.
        fs::remove_all(drive);
        test::FixtureDrive fixture;
        broken.configure(fixture);
        fixture.writeTo(drive);
        broken.plant(drive);

        const test::ToolRun check = test::runTool({TESSARIN_BUILD_DIR "/tessarin", "--check-drive", drive.string()});
        EXPECT_EQ(check.exitStatus, 1);
        // An ASSERT leaves the whole test, so the remaining drives are not tried after this fails.
        ASSERT_NE(check.output.find("at start"), std::string::npos) << check.output;
        const std::string said = quotedFailure(check.output);

        const test::ShellRun shell = test::runShell(drive, "wait 8\nkey x\nwait 1\n");
        EXPECT_EQ(shell.exitStatus, 1);
        // rfind from position 0 can match only at the very beginning, so the shell's output must
        // start with the check's message; what follows " in " is left open.
        EXPECT_EQ(shell.standardError.rfind("tessarin: " + said + " in ", 0), 0u)
            << "the check said \"" << said << "\"; the shell said " << shell.standardError;
    }
    fs::remove_all(drive);
}

}  // namespace
