#include "drive_check/shell_lines.h"

#include <fstream>
#include <iterator>

namespace drive_check {

std::optional<ShellLines> ShellLines::read(const std::filesystem::path& hostPath) {
    std::ifstream in(hostPath, std::ios::binary);
    if (!in) return std::nullopt;
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) return std::nullopt;
    return fromText(text);
}

ShellLines ShellLines::fromText(const std::string& text) {
    ShellLines file;
    ShellLine line;
    line.number = 1;
    auto finish = [&](bool loneLf) {
        line.endsInLoneLf = loneLf;
        file.lines_.push_back(line);
        line = ShellLine{};
        line.number = static_cast<int>(file.lines_.size()) + 1;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r') {
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
            finish(false);
        } else if (c == '\n') {
            finish(true);
        } else {
            line.text += c;
        }
    }
    // A last line without a line end is a line, as the shell reads it.
    if (!line.text.empty()) finish(false);
    return file;
}

const ShellLine* ShellLines::firstLoneLf(std::size_t count) const {
    for (std::size_t i = 0; i < lines_.size() && i < count; ++i)
        if (lines_[i].endsInLoneLf) return &lines_[i];
    return nullptr;
}

}  // namespace drive_check
