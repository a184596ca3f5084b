/*
 * Reads and writes whole files through C stdio and splits text into lines, from memory or straight
 * from a file. Failures come back as an empty optional or false.
 */
#include "host/common/file_bytes.h"

#include <algorithm>

namespace host {

StdioFile openStdio(const std::filesystem::path& path, const char* mode) {
    return StdioFile(std::fopen(path.c_str(), mode));
}

std::optional<std::string> readFileBytes(const std::filesystem::path& path, std::size_t limit) {
    const StdioFile file = openStdio(path, "rb");
    if (!file) return std::nullopt;
    std::string bytes;
    char buffer[4096];
    while (bytes.size() < limit) {
        const std::size_t wanted = std::min(sizeof buffer, limit - bytes.size());
        const std::size_t got = std::fread(buffer, 1, wanted, file.get());
        bytes.append(buffer, got);
        // A short read means the end or an error; ferror below tells the two apart, so a failed
        // read never passes for a shorter file.
        if (got < wanted) break;
    }
    if (std::ferror(file.get())) return std::nullopt;
    return bytes;
}

bool writeFileBytes(const std::filesystem::path& path, std::string_view bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose comes first so that the file is closed even after a short write; its result counts
    // because buffered bytes may fail only then.
    return std::fclose(file) == 0 && written;
}

std::vector<std::string> textLines(std::string_view text) {
    std::vector<std::string> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        lines.emplace_back(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    return lines;
}

bool LineReader::next(std::string& line) {
    line.clear();
    if (!file_) return false;
    int c = std::getc(file_.get());
    if (c == EOF) return false;
    // The newline is consumed but not stored, so an empty line gives true with an empty string.
    for (; c != EOF && c != '\n'; c = std::getc(file_.get())) line.push_back(static_cast<char>(c));
    return true;
}

}  // namespace host
