// "tessarin.ini" read as LoadSettings reads it (sections in fixed-size
// groups, headers compared exactly), its colours as ApplySettings converts
// them, and "tsx.ini".
#include <array>
#include <filesystem>
#include <optional>

#include "drive_check/checks.h"
#include "platform/dos_services.h"

namespace drive_check {

namespace {

// Each colour's field and where the shell first paints with it: a value
// outside 0-15 ends the shell there with "Illegal function call".
struct ColourRole {
    const char* field;
    // Put at the end of the out-of-range report, straight after the error's name, so it has to
    // read as the tail of that sentence.
    const char* failsWhen;
};
constexpr const char* kAtStart = "at start";
constexpr const char* kInADialog = "when the shutdown dialog (Esc) or the sound settings dialog (g) opens";
// The order is the order of the value lines: entry i judges the i-th line after [colours], so the
// third value line is titleText. Moving an entry would pin reports on the wrong line.
constexpr std::array<ColourRole, 12> kColourRoles = {{
    {"desktop", kAtStart},
    {"titleBar", kInADialog},
    {"titleText", kInADialog},
    {"buttonText", kAtStart},
    {"face", kAtStart},
    {"light", kAtStart},
    {"shadow", kAtStart},
    {"dialog", kInADialog},
    {"dialogText", kInADialog},
    {"boxFace", "when the shutdown dialog (Esc) opens"},
    {"boxLight", "when the shutdown dialog (Esc) opens"},
    {"boxShadow", "when the shutdown dialog (Esc) opens"},
}};
// Indexed by palette number, so entry 7 is light grey. An index outside 0-15 has no name here, and
// the caller must rule it out first.
constexpr std::array<const char*, 16> kPaletteNames = {
    "black", "blue",       "green",       "cyan",      "red",           "magenta", "brown",  "light grey",
    "dark grey", "light blue", "light green", "light cyan", "light red", "light magenta", "yellow", "white"};
// The twelve value lines and the end line after them. It must stay one more than the entries of
// kColourRoles, which are matched to the group by index.
constexpr std::size_t kColourGroup = 13;

// A value line as the shell converts it; nothing for "Overflow".
std::optional<int> convertedValue(const std::string& text) {
    // The platform's own conversions are called, so rounding and overflow come out here as they do
    // there. Any FatalFailure they raise counts as a number too large.
    try {
        return ToInteger(TextToNumber(text));
    } catch (const FatalFailure&) {
        return std::nullopt;
    }
}

// Whether the whole line is a number as TextToNumber reads one (blanks
// around it allowed): "7", "-2", "7.5", "&HF"; not "blue", "12abc" or "".
bool isWholeNumberText(const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    // An empty line or one of blanks alone stops here, so number[0] below has a character to look
    // at. Only spaces are trimmed: a tab before the digits makes the text no number.
    if (first == std::string::npos) return false;
    const std::string number = text.substr(first, text.find_last_not_of(' ') - first + 1);
    // The empty text is refused, so a lone "+" or "-", which leaves nothing after its sign, is not
    // a number.
    auto allOf = [](const std::string& digits, const char* set) {
        return !digits.empty() && digits.find_first_not_of(set) == std::string::npos;
    };
    // At least one digit must follow the prefix: "&H" alone is two characters long, falls through
    // to the decimal test and fails there on the "&".
    if (number.size() > 2 && (number[0] == '&') && (number[1] == 'H' || number[1] == 'h'))
        return allOf(number.substr(2), "0123456789abcdefABCDEF");
    std::size_t at = number[0] == '+' || number[0] == '-' ? 1 : 0;
    const std::string unsignedPart = number.substr(at);
    const std::size_t point = unsignedPart.find('.');
    if (point == std::string::npos) return allOf(unsignedPart, "0123456789");
    // Split at the first point, one side may be empty but not both: "7." and ".5" pass, "." does
    // not. In "1.2.3" the fraction is "2.3", whose point is no digit, so it fails.
    const std::string whole = unsignedPart.substr(0, point), fraction = unsignedPart.substr(point + 1);
    return (whole.empty() || allOf(whole, "0123456789")) && (fraction.empty() || allOf(fraction, "0123456789")) &&
           !(whole.empty() && fraction.empty());
}

std::string trimmedLowerCase(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    std::string trimmed = text.substr(first, text.find_last_not_of(" \t") - first + 1);
    // Only the letters A to Z are lowered, whatever the locale; other bytes stay as they are.
    for (char& c : trimmed)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return trimmed;
}

// Walks the lines once, front to back, with the single cursor next_ that the section readers
// share. Call read() first: the two checks and sound() look only at what it left in colours_ and
// sound_. The lines are held by reference, so the ShellLines passed in must outlive the reader.
class SettingsReader {
public:
    SettingsReader(Context& context, std::string dosPath, const ShellLines& lines)
        : context_(context), dosPath_(std::move(dosPath)), lines_(lines.lines()) {}

    // Between sections the cursor moves one line at a time; a section reader moves it past its end
    // line. A section that occurs twice is read twice, and the later values replace the earlier.
    void read() {
        while (next_ < lines_.size()) {
            const ShellLine& line = lines_[next_++];
            if (line.text == "[sound]") {
                // A section that runs off the file ends the reading here, before the test for a
                // missing [colours], since the shell would not get any further either.
                if (!readSound(line)) return;
            } else if (line.text == "[colours]") {
                if (!readColours(line)) return;
            } else {
                noteLookalike(line);
            }
        }
        // Only a full group sets colours_, so this also holds for a file whose colours header is
        // merely misspelt; that line then has its own report as well.
        if (!colours_) {
            context_.report(dosPath_, 0,
                            "there is no [colours] section: every colour is 0, and the desktop is black with "
                            "nothing to be seen on it",
                            "add the lines [colours], twelve palette numbers and [end colours] (see the demo drive)");
        }
    }

    void checkColours() {
        // A missing section was reported by read(), and there are no lines to judge. After a
        // run-off, an earlier full group may still be here and is judged.
        if (!colours_) return;
        for (std::size_t i = 0; i < kColourRoles.size(); ++i) {
            const ShellLine& line = (*colours_)[i];
            const ColourRole& role = kColourRoles[i];
            const std::optional<int> value = convertedValue(line.text);
            const std::string colourOf = std::string("the colour of ") + role.field;
            if (!value) {
                // The three cases exclude one another, so a line gets one report at most. The
                // range test must come before the last case, which uses the value as an index into
                // kPaletteNames: if "blue" converts to 0, the report says black is painted.
                context_.report(dosPath_, line.number,
                                colourOf + " is too large a number: the shell ends at start with \"Overflow\"",
                                "use a palette number from 0 to 15");
            } else if (*value < 0 || *value > 15) {
                context_.report(dosPath_, line.number,
                                colourOf + " is " + std::to_string(*value) +
                                    ", outside 0-15: the shell ends with \"Illegal function call\" " + role.failsWhen,
                                "use a palette number from 0 to 15");
            } else if (!isWholeNumberText(line.text)) {
                context_.report(dosPath_, line.number,
                                colourOf + " is \"" + line.text + "\", not a number: the shell takes " +
                                    (line.text.find_first_not_of(' ') == std::string::npos ? std::string("an empty line")
                                                                                          : std::string("it")) +
                                    " as " + std::to_string(*value) + " and paints " +
                                    kPaletteNames[static_cast<std::size_t>(*value)] + " instead",
                                "write the palette number, from 0 to 15 (0 black, 1 blue, 2 green, 3 cyan, 4 red, "
                                "5 magenta, 6 brown, 7 light grey, 8 dark grey, 9-15 their light kinds, 15 white)");
            }
        }
    }

    // A [sound] value the shell has no sound for.
    void checkSoundValue() {
        // Line numbers start at 1, so 0 means no [sound] pair was read. The device is compared as
        // text, not as a number: "1 " with a blank after it is reported.
        if (sound_.line == 0 || sound_.device == "0" || sound_.device == "1" || sound_.device == "2") return;
        context_.report(dosPath_, sound_.line,
                        "the sound device is \"" + sound_.device +
                            "\", which the shell does not know: it knows 1 (the speaker player pc), 2 (the sound "
                            "card) and 0 (no sound), and plays no sound for anything else",
                        "write 0, 1 or 2");
    }

    const SoundSetting& sound() const { return sound_; }

private:
    // The pointer leads into lines_, which does not change while the reader lives, so it stays
    // good after further calls.
    const ShellLine* take() { return next_ < lines_.size() ? &lines_[next_++] : nullptr; }

    void reportRunOff(const ShellLine& header, const std::string& endLine, const std::string& values) {
        // Reported at the header's line, as the end line is just what was not found in its place.
        context_.report(dosPath_, header.number,
                        "the section " + header.text + " does not end where the shell looks for " + endLine +
                            " (the line after " + values + "): it reads on to the end of the file and ends at "
                            "start with \"Input past end of file\"",
                        "put " + endLine + " right after the section's " + values);
    }

    // A pair of lines at a time, until the pair's second line is the end line.
    bool readSound(const ShellLine& header) {
        for (;;) {
            const ShellLine* value = take();
            // When no value is left, the second take is skipped, and a missing value and a missing
            // end line come out as the same run-off.
            const ShellLine* end = value ? take() : nullptr;
            if (!end) {
                reportRunOff(header, "[end sound]", "one value line");
                return false;
            }
            // Each full pair overwrites the last. With "5", "1", "[end sound]" after the header,
            // the first pair is "5" and "1"; the end line then falls on a value's place and is not
            // seen as an end, and the device stays "5" if the file stops there.
            sound_ = {value->text, value->number};
            if (end->text == "[end sound]") return true;
        }
    }

    // Groups of 13 lines, until a group's last line is the end line.
    bool readColours(const ShellLine& header) {
        for (;;) {
            // With thirteen values instead of twelve, the first group ends on a value and the end
            // line opens the second group, so the reading goes on past it and swallows any [sound]
            // section that follows.
            std::array<ShellLine, kColourGroup> group;
            for (ShellLine& line : group) {
                const ShellLine* taken = take();
                // A group cut short is dropped, while colours_ keeps the last full one.
                if (!taken) {
                    reportRunOff(header, "[end colours]", "twelve value lines");
                    return false;
                }
                line = *taken;
            }
            colours_ = group;
            if (group.back().text == "[end colours]") return true;
        }
    }

    // A line meant as a header but not written exactly as one.
    void noteLookalike(const ShellLine& line) {
        struct Header {
            const char* loosely;
            const char* exactly;
        };
        // Tried against the trimmed, lower-case line: "[Colours]" and " [sound]" match loosely but
        // differ from the exact form. The two "colors" entries can't equal their exact form, so
        // that spelling is reported however it is written.
        constexpr std::array<Header, 6> kHeaders = {{{"[colours]", "[colours]"},
                                                     {"[colors]", "[colours]"},
                                                     {"[end colours]", "[end colours]"},
                                                     {"[end colors]", "[end colours]"},
                                                     {"[sound]", "[sound]"},
                                                     {"[end sound]", "[end sound]"}}};
        const std::string loose = trimmedLowerCase(line.text);
        for (const Header& header : kHeaders) {
            // An exact end line met outside a section, such as a second [end sound], is passed
            // over without a report.
            if (loose != header.loosely || line.text == header.exactly) continue;
            context_.report(dosPath_, line.number,
                            "\"" + line.text + "\" is not a header to the shell, which compares headers exactly "
                            "(lower case, British spelling, no blanks around): it skips the line",
                            std::string("write it as ") + header.exactly);
            return;
        }
    }

    Context& context_;
    std::string dosPath_;
    const std::vector<ShellLine>& lines_;
    // Index of the next line not yet taken; it only grows, so both section loops come to an end.
    std::size_t next_ = 0;
    std::optional<std::array<ShellLine, kColourGroup>> colours_;
    SoundSetting sound_;
};

void checkShutdownChoice(Context& context, const std::string& dosPath) {
    std::optional<ShellLines> lines = context.readLines(dosPath, "at start", 1);
    if (!lines) return;
    // Must come before front() below, which needs at least one line.
    if (lines->empty()) {
        context.report(dosPath, 1, "the file is empty: the shell ends at start with \"Input past end of file\"",
                       "write 3 on its first line");
        return;
    }
    // A first line read with a lone LF in it has been split, so "3" followed by LF is judged as
    // "3".
    const ShellLine& line = lines->lines().front();
    context.reportLoneLf(dosPath, *lines, 1,
                         "it reads the choice with the LF after it; the number still counts, and the shutdown dialog "
                         "writes the file anew with CR LF");
    const std::optional<int> choice = convertedValue(line.text);
    if (!choice) {
        context.report(dosPath, 1, "the number is too large: the shell ends at start with \"Overflow\"",
                       "write a choice from 1 to 4");
    } else if (*choice < 1 || *choice > 4) {
        // Only the converted value counts here: text that is no plain number gets no report if it
        // converts to 1-4.
        context.report(dosPath, 1,
                       "the choice is " + std::to_string(*choice) +
                           ", not 1 to 4: the shutdown dialog opens with nothing chosen",
                       "write a choice from 1 to 4");
    }
}

// The shell reads the settings file whole at every start and the check
// holds all its lines: one far larger than its two sections is reported
// and not read.
bool reportedTooLarge(Context& context, const std::string& dosPath) {
    // The limit itself is allowed: 65536 bytes are read, 65537 are reported.
    constexpr std::uintmax_t kLargestSettingsBytes = 64 * 1024;
    const platform::DosDrives::Resolved found = context.drives.resolve(dosPath);
    // False means only that no size report was made. A path that can't be resolved, is missing or
    // is a directory is left to the reading that follows.
    if (found.error != platform::PathError::None || !found.exists || found.isDirectory) return false;
    // With an error code file_size does not throw; a size that can't be had is left to the reading
    // too.
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(found.hostPath, error);
    if (error || size <= kLargestSettingsBytes) return false;
    context.report(dosPath, 0,
                   "the file holds " + std::to_string(size) + " bytes, more than the " +
                       std::to_string(kLargestSettingsBytes) +
                       " a settings file may hold: the shell reads all of them at every start, the check none",
                   "write it again with its [colours] and [sound] sections (tessarin --init-drive DIR makes a drive "
                   "that has them)");
    return true;
}

}  // namespace

// The file name is appended to homeDir as it is, so homeDir must end with its separator. The
// returned device and line are what checkSounds chooses its checks and places its report by.
SoundSetting checkSettings(Context& context, const std::string& homeDir) {
    SoundSetting sound;
    const std::string settings = homeDir + "tessarin.ini";
    std::optional<ShellLines> lines;
    // The size is tested first, so an oversized file is never loaded; lines then stays empty and
    // the section checks are skipped.
    if (!reportedTooLarge(context, settings)) lines = context.readLines(settings, "at start");
    if (lines) {
        context.reportLoneLf(settings, *lines, lines->lines().size(),
                             "it does not find the headers and values where they are meant to be (a file without "
                             "any CR has no sections to the shell: a black desktop with nothing on it)");
        // The reader gets the lines as meant, split at lone LFs too, so the values of a file
        // written with LF alone are still judged.
        SettingsReader reader(context, settings, *lines);
        reader.read();
        reader.checkColours();
        reader.checkSoundValue();
        sound = reader.sound();
    }
    // Runs whatever became of the settings file, so one call can report on both files.
    checkShutdownChoice(context, homeDir + "tsx.ini");
    return sound;
}

}  // namespace drive_check
