// font-maker run as a process on the DejaVu fonts of Debian's fonts-dejavu-core.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace {

// Converts real fonts with the font-maker program and checks the .qbf files it writes, along with
// its exit codes and messages. The suite builds one font per preset a single time, and the tests
// read those files back through readFont into a Font, whose accessors turn character codes into
// record numbers. expectWellFormed holds the layout rules shared by the converted fonts, so each
// test adds just what is special to its preset or options. Tests that run the program again write
// under other names in the same folder, leaving the shared fonts untouched.
const std::string kFontMaker = TESSARIN_BUILD_DIR "/tools/font_maker/font-maker";
const std::string kSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const std::string kSansBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

struct RunResult {
    int exitCode = -1;
    std::string output;  // standard output and error together
};

// Arguments go to the program as they are, with no shell in between. The strings are copied
// because execv wants writable char pointers, and the copies must outlive the fork. An exit code
// of -1 means that no pipe could be made or that the program was ended by a signal.
RunResult runFontMaker(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    std::string program = kFontMaker;
    argv.push_back(program.data());
    std::vector<std::string> copies = arguments;
    for (std::string& argument : copies) argv.push_back(argument.data());
    argv.push_back(nullptr);

    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return {};
    const pid_t child = fork();
    if (child == 0) {
        dup2(pipeEnds[1], 1);
        dup2(pipeEnds[1], 2);
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        execv(program.c_str(), argv.data());
        // Reached only when execv fails. _exit leaves without running the test process's exit
        // handlers in the child, and 127 matches none of the codes the tests expect.
        _exit(127);
    }
    // The parent has to give up its write end, or read below would never see the end of the
    // output. Reading to that end before waitpid also keeps a child with much output from blocking
    // on a full pipe.
    close(pipeEnds[1]);
    RunResult result;
    char buffer[4096];
    ssize_t count;
    while ((count = read(pipeEnds[0], buffer, sizeof buffer)) > 0) result.output.append(buffer, count);
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// A .qbf file read back as its records, numbered from 1.
struct Font {
    // Signed 16-bit values: three header records, then 224 index records (4 to 227), then the
    // column data. Index entries are themselves record numbers counted from 1.
    std::vector<std::int16_t> records;
    std::size_t byteCount = 0;

    int record(int n) const { return records.at(static_cast<std::size_t>(n - 1)); }
    int stripCount() const { return record(1); }
    // Code 33 is found in record 4 and code 255 in record 226. A glyph ends where the next one
    // starts, so end() reads the following entry, and record 227 closes code 255.
    int start(int code) const { return record(code - 29); }
    int end(int code) const { return record(code - 28); }
    int columns(int code) const { return (end(code) - start(code)) / stripCount(); }
    // Columns are stored one after the other, each as stripCount() records from the top strip
    // down. The cast gives back the plain bit pattern, since a strip with its top pixel set is a
    // negative record.
    std::uint16_t strip(int code, int column, int strip) const {
        return static_cast<std::uint16_t>(record(start(code) + column * stripCount() + strip));
    }
    // The pen advance of DrawText with column gap 0.
    int width(const std::string& text) const {
        int pen = 0;
        for (unsigned char c : text) pen += c <= 32 ? record(2) : columns(c) + record(3);
        return pen;
    }
};

Font readFont(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Font font;
    font.byteCount = bytes.size();
    // Low byte first. An odd last byte is dropped here, but byteCount still counts it, so
    // expectWellFormed can notice.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        font.records.push_back(static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[i]) |
                                                         static_cast<std::uint8_t>(bytes[i + 1]) << 8));
    return font;
}

// Header, index and column data fit together as the text renderer reads them.
void expectWellFormed(const Font& font, int stripCount) {
    // These two are ASSERTs because the checks below read header and index records, and record()
    // throws when a number is out of range.
    ASSERT_EQ(font.byteCount % 2, 0u);
    ASSERT_GT(font.records.size(), 227u);
    // The closing index entry is the record count plus one, so 32766 records give 32767, the
    // largest value a signed record can hold.
    EXPECT_LT(font.records.size(), 32767u);
    EXPECT_EQ(font.stripCount(), stripCount);
    EXPECT_GT(font.record(2), 0) << "blankAdvance";
    EXPECT_GE(font.record(3), 0) << "glyphSpacing";
    // Code 33's entry is record 4 and the data follows the index at once:
    // there is no entry for the space or any lower code.
    EXPECT_EQ(font.start(33), 228);
    EXPECT_EQ(font.end(255), static_cast<int>(font.records.size()) + 1);
    for (int code = 33; code <= 255; ++code) {
        EXPECT_LE(font.start(code), font.end(code)) << "code " << code;
        // columns() divides by the strip count, so a remainder would mean a glyph with an
        // incomplete last column.
        EXPECT_EQ((font.end(code) - font.start(code)) % stripCount, 0) << "code " << code;
    }
    for (int code : {int{'!'}, int{'A'}, int{'g'}, 0x8E /* Ä */, 0xE1 /* ß */}) {
        bool ink = false;
        for (int column = 0; column < font.columns(code); ++column)
            for (int s = 0; s < stripCount; ++s) ink = ink || font.strip(code, column, s) != 0;
        EXPECT_TRUE(ink) << "code " << code;
        // Empty columns are trimmed: the first and the last column have ink.
        for (int column : {0, font.columns(code) - 1}) {
            bool columnInk = false;
            for (int s = 0; s < stripCount; ++s) columnInk = columnInk || font.strip(code, column, s) != 0;
            EXPECT_TRUE(columnInk) << "code " << code << " column " << column;
        }
    }
}

class FontMakerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Runs once before the first test of the suite, which is why the folder is static.
        folder_ = test::makeTempFolder("font_maker");
        ASSERT_TRUE(std::filesystem::exists(kFontMaker)) << "build the font-maker target first";
        const RunResult plume = runFontMaker({"--preset", "plume", kSans, (folder_ / "Plume.qbf").string()});
        ASSERT_EQ(plume.exitCode, 0) << plume.output;
        const RunResult impact = runFontMaker({"--preset", "impact", kSansBold, (folder_ / "impact.qbf").string()});
        ASSERT_EQ(impact.exitCode, 0) << impact.output;
    }
    static void TearDownTestSuite() { std::filesystem::remove_all(folder_); }

    static inline std::filesystem::path folder_;
};

TEST_F(FontMakerTest, PlumeFitsTheButtons) {
    const Font font = readFont(folder_ / "Plume.qbf");
    expectWellFormed(font, 1);
    // The stem of 'H': capitals 10 or 11 pixels tall standing on row 12.
    const std::uint16_t stem = font.strip('H', 0, 0);
    // Bit 15 is row 0 and bit 0 is row 15. A stem of 0x1FF8 has top 3 and bottom 12, so it is 10
    // pixels tall. An empty strip ends with bottom at -1 and fails the first check.
    int top = 0, bottom = 15;
    while (top < 16 && !(stem & (0x8000 >> top))) ++top;
    while (bottom >= 0 && !(stem & (0x8000 >> bottom))) --bottom;
    EXPECT_EQ(bottom, 12);
    EXPECT_GE(bottom - top + 1, 10);
    EXPECT_LE(bottom - top + 1, 11);
    // A menu button leaves about 85 pixels of its 100 for the caption.
    EXPECT_LE(font.width("Sound settings"), 85);
    // The lower bound catches glyphs that came out far too narrow, which the upper bound alone
    // would let pass.
    EXPECT_GE(font.width("Sound settings"), 60);
    // The no-break space draws nothing but still moves the pen like a blank.
    EXPECT_GT(font.columns(255), 0);
    for (int column = 0; column < font.columns(255); ++column) EXPECT_EQ(font.strip(255, column, 0), 0);
}

TEST_F(FontMakerTest, ImpactIsTwoStripsHigh) {
    expectWellFormed(readFont(folder_ / "impact.qbf"), 2);
}

TEST_F(FontMakerTest, OptionsOverrideThePreset) {
    const auto out = folder_ / "custom.qbf";
    // --spacing stands before --preset on purpose: an explicit option must win whichever side of
    // the preset it is on. Baseline 20 needs the two strips, as one strip is 16 rows.
    const RunResult run = runFontMaker({"--spacing", "3", "--preset", "plume", "--blank-advance", "6", "--strips",
                                        "2", "--baseline", "20", kSans, out.string()});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const Font font = readFont(out);
    expectWellFormed(font, 2);
    EXPECT_EQ(font.record(2), 6);
    EXPECT_EQ(font.record(3), 3);
}

TEST_F(FontMakerTest, FailuresLeaveNoFile) {
    struct Case {
        std::vector<std::string> arguments;
        int exitCode;
        std::string message;
    };
    // Exit code 1 stands for a conversion that failed, 2 for a command line that was refused.
    const Case cases[] = {
        {{"--size", "200", "--strips", "16", kSans}, 1, "records"},
        {{(folder_ / "no-such-font.ttf").string()}, 1, "cannot open the font"},
        {{"--colour", "3", kSans}, 2, "unknown option --colour"},
        {{"--size", "0", kSans}, 2, "--size takes a whole number"},
        {{"--size", "12x", kSans}, 2, "--size takes a whole number"},
        {{"--preset", "bold", kSans}, 2, "unknown preset"},
        {{"--strips", "1", "--baseline", "17", kSans}, 2, "--baseline"},
        {{}, 2, "give a source font and an output file"},
    };
    for (const Case& c : cases) {
        const auto out = folder_ / "failed.qbf";
        std::vector<std::string> arguments = c.arguments;
        // The case without arguments stays empty, so that the program sees neither font nor output
        // file.
        if (!arguments.empty()) arguments.push_back(out.string());
        const RunResult run = runFontMaker(arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
        EXPECT_FALSE(std::filesystem::exists(out)) << c.message;
        // The name with .part added must be gone too, so a failed run leaves no partial output
        // under that name either.
        EXPECT_FALSE(std::filesystem::exists(out.string() + ".part")) << c.message;
    }
}

TEST_F(FontMakerTest, HelpListsTheOptions) {
    const RunResult run = runFontMaker({"--help"});
    EXPECT_EQ(run.exitCode, 0);
    for (const char* option : {"--preset", "--size", "--width", "--strips", "--baseline", "--blank-advance",
                               "--spacing", "--threshold"})
        EXPECT_NE(run.output.find(option), std::string::npos) << option;
}

}  // namespace
