#pragma once
// A text file's lines read through the shell's own ReadLine, which ends a
// line at CR only: to it a lone LF is part of the line. Each such line is
// split again at its lone LFs into the lines its writer meant, each marked
// when it ended in a lone LF, so that the rest of the check sees what the
// file was meant to say and can tell where the shell reads otherwise.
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
    // Reads the file `dosPath` with the platform's OpenFile, AtEndOfFile,
    // ReadLine and CloseFile, as the shell does (a runtime must be
    // installed), at most `mostLines` of the shell's lines: the shell reads
    // no more of a link file than its four, however large it is. Nothing
    // when the shell could not read it either; `failure` then holds the
    // shell's message.
    static std::optional<ShellLines> read(const std::string& dosPath, std::size_t mostLines, std::string& failure);
    // The lines the shell's ReadLine gave, split at their lone LFs;
    // `fileEnds` when the file ends after the last of them.
    static ShellLines fromShellLines(const std::vector<std::string>& shellLines, bool fileEnds = true);

    const std::vector<ShellLine>& lines() const { return lines_; }
    bool empty() const { return lines_.empty(); }
    // The first of the first `count` lines that ends in a lone LF; nullptr
    // when none does.
    const ShellLine* firstLoneLf(std::size_t count) const;

private:
    std::vector<ShellLine> lines_;
};

}  // namespace drive_check
