// The command line: both forms of a long option's value, the short options,
// the one free word --check-drive takes, and the refusals.
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Feeds word lists to app::parseCommandLine and checks either the fields of the parsed line or the
// exact error text. parse() puts a program name in front and lends the words' own buffers as argv.
// A good line is paired with a function that checks the fields it is about, a refused one with its
// message. The fixture supplies a folder that exists, since --drive refuses one that does not.
app::ParsedCommandLine parse(std::vector<std::string> words) {
    words.insert(words.begin(), "tessarin");
    // The pointers are collected only after the insert above, which moves the strings and would
    // leave earlier pointers dangling.
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    // argv ends with a null pointer that argc does not count, as it does for main.
    argv.push_back(nullptr);
    return app::parseCommandLine(static_cast<int>(words.size()), argv.data());
}

class CommandLineTest : public ::testing::Test {
protected:
    CommandLineTest() : folder_(test::makeTempFolder("command-line")) {}
    ~CommandLineTest() override { fs::remove_all(folder_); }
    fs::path folder_;
};

TEST_F(CommandLineTest, GoodLinesSayWhatToDo) {
    const std::string drive = folder_.string();
    struct Case {
        std::vector<std::string> words;
        std::function<void(const app::CommandLine&)> check;
    };
    const std::vector<Case> cases = {
        {{}, [](const app::CommandLine& l) { EXPECT_EQ(l.task, app::Task::Run); EXPECT_TRUE(l.drives.empty()); }},
        {{"-h"}, [](const app::CommandLine& l) { EXPECT_EQ(l.task, app::Task::Help); }},
        {{"--help"}, [](const app::CommandLine& l) { EXPECT_EQ(l.task, app::Task::Help); }},
        {{"-V"}, [](const app::CommandLine& l) { EXPECT_EQ(l.task, app::Task::Version); }},
        // A value after '=' or as the next word.
        {{"--drive=C=" + drive},
         [&](const app::CommandLine& l) {
             // A failed ASSERT leaves only this lambda, which is enough to keep the index below
             // off an empty list. Only the first '=' ends the option's name: --drive=C=folder
             // gives the value C=folder, split again into letter and folder.
             ASSERT_EQ(l.drives.size(), 1u);
             EXPECT_EQ(l.drives[0].first, 'C');
             EXPECT_EQ(l.drives[0].second, folder_);
         }},
        {{"--drive", "d=" + drive}, [](const app::CommandLine& l) { EXPECT_EQ(l.drives.at(0).first, 'D'); }},
        {{"--scale=3", "--quiet", "--fullscreen"},
         [](const app::CommandLine& l) {
             EXPECT_EQ(l.scale, 3);
             EXPECT_TRUE(l.quiet);
             EXPECT_TRUE(l.fullscreen);
         }},
        {{"--script", "-", "--clock=23:59:58.5"},
         [](const app::CommandLine& l) {
             // No --headless was given: a script alone turns it on.
             EXPECT_TRUE(l.headless);
             EXPECT_EQ(l.script, "-");
             // Seconds since midnight, with the fraction kept: 23 * 3600 + 59 * 60 + 58.5 =
             // 86398.5. An unset clock counts as 0 here and fails the comparison.
             EXPECT_DOUBLE_EQ(l.clockSeconds.value_or(0), 86398.5);
         }},
        {{"--record", "session.txt"}, [](const app::CommandLine& l) { EXPECT_EQ(l.record, "session.txt"); }},
        {{"--no-link-editor"}, [](const app::CommandLine& l) { EXPECT_FALSE(l.linkEditor); }},
        {{"--blaster-port=240", "--blaster-dma", "3", "--no-soundcard"},
         [](const app::CommandLine& l) {
             // The port's digits are read as hexadecimal, so the word 240 means 0x240, which is
             // 576 in decimal.
             EXPECT_EQ(l.soundBlaster.basePort, 0x240);
             EXPECT_EQ(l.soundBlaster.dmaChannel, 3);
             EXPECT_FALSE(l.soundBlaster.present);
         }},
        // --check-drive takes its folder after '=' or as the one free word,
        // before or after other options; without one, the drive of a run.
        {{"--check-drive"},
         [](const app::CommandLine& l) {
             EXPECT_EQ(l.task, app::Task::CheckDrive);
             // An empty folder is how the parser says that none was named.
             EXPECT_TRUE(l.taskFolder.empty());
         }},
        {{"--check-drive=here"}, [](const app::CommandLine& l) { EXPECT_EQ(l.taskFolder, "here"); }},
        {{"--check-drive", "here", "--no-soundcard"},
         [](const app::CommandLine& l) {
             // The word after --check-drive is taken as its folder, and the option behind it is
             // still parsed.
             EXPECT_EQ(l.taskFolder, "here");
             EXPECT_FALSE(l.soundBlaster.present);
         }},
        {{"--init-drive", "new"},
         [](const app::CommandLine& l) {
             EXPECT_EQ(l.task, app::Task::InitDrive);
             EXPECT_EQ(l.taskFolder, "new");
         }},
        {{"--trust-drive=copied"},
         [](const app::CommandLine& l) {
             EXPECT_EQ(l.task, app::Task::TrustDrive);
             EXPECT_EQ(l.taskFolder, "copied");
         }},
    };
    // The words are joined into a trace, so a failure shows the whole command line it came from.
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& word : c.words) shown += word + " ";
        SCOPED_TRACE(shown);
        const app::ParsedCommandLine parsed = parse(c.words);
        // A refused line ends the whole test here, before its check could read fields of a failed
        // parse.
        ASSERT_EQ(parsed.error, "");
        c.check(parsed.line);
    }
}

TEST_F(CommandLineTest, BadLinesAreRefusedWithAReason) {
    // Each row gives the words and the full message. A number with anything after it is refused
    // (2x), and so is an hour past 23. With two free words neither becomes the folder, and the
    // first is the one named. An option that takes no value is reported as unknown, value
    // included, when it is given one.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"--frobnicate"}, "unknown option '--frobnicate'"},
        {{"-x"}, "unknown option '-x'"},
        {{"--drive"}, "--drive needs a value"},
        {{"--drive", "C"}, "--drive takes LETTER=FOLDER, e.g. C=demo"},
        {{"--drive=C=" + (folder_ / "gone").string()}, "--drive C=" + (folder_ / "gone").string() + ": no such folder"},
        {{"--scale", "0"}, "--scale takes a whole number from 1 to 16"},
        {{"--scale=2x"}, "--scale takes a whole number from 1 to 16"},
        {{"--clock", "25:00:00"}, "--clock takes HH:MM:SS"},
        {{"--clock", "12:00"}, "--clock takes HH:MM:SS"},
        {{"--blaster-port", "221"}, "--blaster-port takes 210, 220, 230, 240, 250, 260 or 280"},
        {{"--blaster-dma", "2"}, "--blaster-dma takes 0, 1 or 3"},
        {{"stray"}, "unexpected argument 'stray'"},
        {{"--check-drive", "a", "b"}, "unexpected argument 'a'"},
        {{"--help=yes"}, "unknown option '--help=yes'"},
    };
    for (const auto& [words, error] : cases) {
        SCOPED_TRACE(words.front());
        // Compares the whole text, so a change of wording in the parser has to be made in the
        // table too.
        EXPECT_EQ(parse(words).error, error);
    }
}

// getopt keeps state between calls; a second parse starts afresh.
TEST_F(CommandLineTest, EachParseStartsAfresh) {
    // The refused parse comes first, to show that a failure leaves nothing behind for the next
    // one; the repeated line after it shows the same for a success.
    EXPECT_EQ(parse({"--bad"}).error, "unknown option '--bad'");
    EXPECT_EQ(parse({"--scale", "2"}).line.scale, 2);
    EXPECT_EQ(parse({"--scale", "2"}).line.scale, 2);
}

}  // namespace
