#pragma once
// A text file's lines as its writer meant them (ended by CR LF, CR or a
// lone LF), each marked when it ended in a lone LF. The shell reads a line
// up to CR only: to it a lone LF is part of the line, so such a file does
// not read as meant.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace drive_check {

struct ShellLine {
    std::string text;         // without its line end
    int number = 0;           // 1-based, counting the lines as meant
    bool endsInLoneLf = false;
};

class ShellLines {
public:
    // Nothing when the file cannot be read.
    static std::optional<ShellLines> read(const std::filesystem::path& hostPath);
    static ShellLines fromText(const std::string& text);

    const std::vector<ShellLine>& lines() const { return lines_; }
    bool empty() const { return lines_.empty(); }
    // The first of the first `count` lines that ends in a lone LF; nullptr
    // when none does.
    const ShellLine* firstLoneLf(std::size_t count) const;

private:
    std::vector<ShellLine> lines_;
};

}  // namespace drive_check
