// --fix: the text files whose lines end in LF alone get CR LF there, each
// by atomic replacement (the old file or the whole new one, never a part);
// nothing else in them changes.
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>

#include "drive_check/drive_check.h"
#include "host/system/file_replacement.h"
#include "host/system/host_files.h"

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
    host::FileReplacement replacement;
    const int descriptor = host::createReplacement(hostPath, replacement);
    if (descriptor < 0) return std::strerror(errno);
    if (const int error = host::writeAll(descriptor, fixed); error != 0) {
        host::discardReplacement(descriptor, replacement);
        return std::strerror(error);
    }
    if (const int error = host::commitReplacement(descriptor, replacement)) return std::strerror(error);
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
