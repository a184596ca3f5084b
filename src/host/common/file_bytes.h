#pragma once
// Files read through C stdio rather than streams: whole files, the first
// bytes of one, and text one line at a time (files are written through
// host/system/replaced_file.h). Files are read only
// when they are plain files: a FIFO would hold the program in the open
// until a writer came, a device (/dev/zero) would answer without end.
#include <cstddef>
#include <cstdint>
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

// Why a file was not read.
enum class FileRefusal {
    None,
    Missing,       // nothing of that name
    NotPlainFile,  // a folder, a FIFO, a device, a socket
    TooLarge,      // more bytes than the reader's bound
    Unreadable,    // the open or a read failed otherwise
};

struct OpenedPlainFile {
    StdioFile file;  // null when refused
    FileRefusal refusal = FileRefusal::None;
    int error = 0;  // errno of a failed open (Missing, Unreadable)
    std::uint64_t sizeBytes = 0;
};
// Opens a plain file for reading without waiting on anything else: the
// open is non-blocking and the kind is asked of the open file, so a FIFO
// put in the file's place meanwhile is refused too.
OpenedPlainFile openPlainFile(const std::filesystem::path& path);

struct PlainFileBytes {
    std::string bytes;
    FileRefusal refusal = FileRefusal::None;
    int error = 0;  // errno of a failed open or read
};
// The whole of a plain file of at most `boundBytes` bytes; a larger one
// (or one that grows past the bound while read) is TooLarge, unread.
PlainFileBytes readPlainFile(const std::filesystem::path& path, std::size_t boundBytes);
// Why `read` was refused, to follow the file's name in a sentence: "is
// not a plain file", "holds more than N bytes, the most {kind} may hold",
// "cannot be read (reason)", "does not exist". Empty when it was read.
std::string refusalText(const PlainFileBytes& read, std::size_t boundBytes, const std::string& kind);

// The file's bytes, at most `limit` of them from its start; nothing when it
// is no plain file, cannot be opened or a read fails.
std::optional<std::string> readFileBytes(const std::filesystem::path& path,
                                         std::size_t limit = std::numeric_limits<std::size_t>::max());

// The lines of `text`, each without its "\n"; a last line without one is a
// line too, a text ending in "\n" has no empty line after it.
std::vector<std::string> textLines(std::string_view text);

// A text file line by line, as textLines splits it.
class LineReader {
public:
    // Only a plain file is open: anything else reads no lines.
    explicit LineReader(const std::filesystem::path& path) : file_(openPlainFile(path).file) {}
    bool isOpen() const { return file_ != nullptr; }
    // The next line into `line`; false at the end (or on a read failure).
    bool next(std::string& line);

private:
    StdioFile file_;
};

}  // namespace host
