#include "drive_check/shell_lines.h"

#include "platform/dos_services.h"

namespace drive_check {

namespace {
// The start-up files are read as file 1 by the shell too.
constexpr std::int16_t kFileNumber = 1;
}  // namespace

std::optional<ShellLines> ShellLines::read(const std::string& dosPath, std::size_t mostLines, std::string& failure) {
    std::vector<std::string> shellLines;
    bool fileEnds = false;
    try {
        OpenFile(dosPath, kFileNumber, FileMode::ForReading);
        while (shellLines.size() < mostLines && !AtEndOfFile(kFileNumber)) shellLines.push_back(ReadLine(kFileNumber));
        fileEnds = AtEndOfFile(kFileNumber);
        CloseFile(kFileNumber);
    } catch (const FatalFailure& shellFailure) {
        failure = shellFailure.message();
        try {
            CloseFile(kFileNumber);
        } catch (const FatalFailure&) {
            // Closing a file that was only read fails for nothing the check reports.
        }
        return std::nullopt;
    }
    return fromShellLines(shellLines, fileEnds);
}

ShellLines ShellLines::fromShellLines(const std::vector<std::string>& shellLines, bool fileEnds) {
    ShellLines file;
    for (std::size_t i = 0; i < shellLines.size(); ++i) {
        const std::string& text = shellLines[i];
        std::size_t begin = 0;
        for (std::size_t lf = text.find('\n'); lf != std::string::npos; lf = text.find('\n', begin)) {
            file.lines_.push_back({text.substr(begin, lf - begin), static_cast<int>(file.lines_.size()) + 1, true});
            begin = lf + 1;
        }
        // After the file's last lone LF nothing more is a line.
        const bool lastOfFile = fileEnds && i + 1 == shellLines.size();
        if (begin == 0 || begin < text.size() || !lastOfFile)
            file.lines_.push_back({text.substr(begin), static_cast<int>(file.lines_.size()) + 1, false});
    }
    return file;
}

const ShellLine* ShellLines::firstLoneLf(std::size_t count) const {
    for (std::size_t i = 0; i < lines_.size() && i < count; ++i)
        if (lines_[i].endsInLoneLf) return &lines_[i];
    return nullptr;
}

}  // namespace drive_check
