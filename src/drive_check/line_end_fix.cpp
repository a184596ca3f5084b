// --fix: the text files whose lines end in LF alone get CR LF there, each
// by atomic replacement (the old file or the whole new one, never a part);
// nothing else in them changes.
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>

#include "drive_check/drive_check.h"
#include "platform/file_replacement.h"

namespace drive_check {

namespace {

std::string withCrLf(const std::string& bytes) {
    std::string fixed;
    fixed.reserve(bytes.size() + bytes.size() / 16);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')) fixed += '\r';
        fixed += bytes[i];
    }
    return fixed;
}

// The host's error message, empty when the file was replaced.
std::string rewrite(const std::filesystem::path& hostPath) {
    std::ifstream in(hostPath, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (!in.eof() && in.fail()) return "cannot read it";
    const std::string fixed = withCrLf(bytes);
    platform::FileReplacement replacement;
    const int descriptor = platform::createReplacement(hostPath, replacement);
    if (descriptor < 0) return std::strerror(errno);
    std::size_t written = 0;
    while (written < fixed.size()) {
        const ssize_t got = ::write(descriptor, fixed.data() + written, fixed.size() - written);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            const int error = got < 0 ? errno : EIO;
            platform::discardReplacement(descriptor, replacement);
            return std::strerror(error);
        }
        written += static_cast<std::size_t>(got);
    }
    if (const int error = platform::commitReplacement(descriptor, replacement)) return std::strerror(error);
    return {};
}

}  // namespace

std::vector<FixedFile> fixLineEnds(const std::vector<Problem>& problems) {
    std::vector<FixedFile> fixed;
    std::set<std::filesystem::path> done;
    for (const Problem& problem : problems) {
        if (problem.kind != ProblemKind::LoneLf || problem.hostPath.empty() || !done.insert(problem.hostPath).second)
            continue;
        fixed.push_back({problem.dosPath, problem.hostPath, rewrite(problem.hostPath)});
    }
    return fixed;
}

}  // namespace drive_check
