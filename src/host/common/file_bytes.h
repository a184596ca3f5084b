#pragma once
// Files read and written through C stdio rather than streams: whole files,
// the first bytes of one, and text one line at a time.
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

struct StdioCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
// A stdio file closed when it goes; null when it could not be opened.
using StdioFile = std::unique_ptr<std::FILE, StdioCloser>;
StdioFile openStdio(const std::filesystem::path& path, const char* mode);

// The file's bytes, at most `limit` of them from its start; nothing when it
// cannot be opened or a read fails.
std::optional<std::string> readFileBytes(const std::filesystem::path& path,
                                         std::size_t limit = std::numeric_limits<std::size_t>::max());

// Makes (or empties) the file and writes `bytes` into it; false when
// anything could not be written.
bool writeFileBytes(const std::filesystem::path& path, std::string_view bytes);

// The lines of `text`, each without its "\n"; a last line without one is a
// line too, a text ending in "\n" has no empty line after it.
std::vector<std::string> textLines(std::string_view text);

// A text file line by line, as textLines splits it.
class LineReader {
public:
    explicit LineReader(const std::filesystem::path& path) : file_(openStdio(path, "rb")) {}
    bool isOpen() const { return file_ != nullptr; }
    // The next line into `line`; false at the end (or on a read failure).
    bool next(std::string& line);

private:
    StdioFile file_;
};

}  // namespace host
