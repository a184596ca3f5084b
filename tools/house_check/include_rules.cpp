/*
 * Checks a source tree's includes against the order of its layers and looks for circles among the
 * shell's folders. checkIncludes takes a layer from each file's path, then reads its includes line
 * by line and puts angled and quoted names to separate rules. A quoted name is first resolved to a
 * path from the root, because its rule judges paths. A rule answers with a reason, and an empty
 * one means the include is allowed. shellFolderIncludes walks the same files to build a graph,
 * which findCircle searches depth first.
 */
#include "include_rules.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <optional>
#include <string_view>

namespace house {

namespace fs = std::filesystem;

namespace {

// A new shell folder under src/ must be entered here, or layerOf gives its files None and
// checkIncludes reports them.
const std::set<std::string> kShellFolders = {"startup", "desktop", "dialogs", "sound", "toolkit", "shared"};

// What the platform offers the shell; the rest of src/platform is its own.
const std::set<std::string> kPlatformPublicHeaders = {
    "src/platform/dos_services.h", "src/platform/machine_services.h", "src/platform/memory_services.h",
    "src/platform/failure.h"};

// Consulted for shell files only, by exact match on the name between the brackets: <cmath> passes,
// <math.h> is refused, and so is a header of a newer standard until it is added.
const std::set<std::string> kStandardHeaders = {
    "algorithm", "any", "array", "atomic", "barrier", "bit", "bitset", "cassert", "cctype", "cerrno", "cfenv",
    "cfloat", "charconv", "chrono", "cinttypes", "climits", "clocale", "cmath", "compare", "complex", "concepts",
    "condition_variable", "coroutine", "csetjmp", "csignal", "cstdarg", "cstddef", "cstdint", "cstdio", "cstdlib",
    "cstring", "ctime", "cuchar", "cwchar", "cwctype", "deque", "exception", "execution", "filesystem", "format",
    "forward_list", "fstream", "functional", "future", "initializer_list", "iomanip", "ios", "iosfwd", "iostream",
    "istream", "iterator", "latch", "limits", "list", "locale", "map", "memory", "memory_resource", "mutex", "new",
    "numbers", "numeric", "optional", "ostream", "queue", "random", "ranges", "ratio", "regex", "scoped_allocator",
    "semaphore", "set", "shared_mutex", "source_location", "span", "sstream", "stack", "stdexcept", "stop_token",
    "streambuf", "string", "string_view", "syncstream", "system_error", "thread", "tuple", "type_traits",
    "typeindex", "typeinfo", "unordered_map", "unordered_set", "utility", "valarray", "variant", "vector",
    "version"};

// POSIX headers besides sys/*: a layer below the hosts that included one
// would tie the program to POSIX where another host (the browser's) must be
// able to put its own.
const std::set<std::string> kPosixHeaders = {"unistd.h", "fcntl.h", "spawn.h", "signal.h", "poll.h", "dirent.h",
                                             "pthread.h", "termios.h"};

// Height from the bottom; in src/ a quoted include may not go to a larger number. Equal numbers do
// not block each other, so host/system and host/common may include each other, while two hosts, or
// the shell and the drive check, need tests of their own in quotedIncludeRule.
int rank(Layer layer) {
    switch (layer) {
        case Layer::Dos: return 0;
        case Layer::Machine: return 1;
        case Layer::HostSystem:
        case Layer::HostCommon: return 2;
        case Layer::HostHeadless:
        case Layer::HostSdl:
        case Layer::HostWeb: return 3;
        case Layer::Platform: return 4;
        case Layer::Shell:
        case Layer::DriveCheck: return 5;
        case Layer::App: return 6;
        case Layer::Web: return 7;
        case Layer::Tools:
        case Layer::None: break;
    }
    return 8;
}

// Leaves out HostSystem and HostCommon, so the bans built on it still let the tools, the drive
// check and the platform include those two.
bool isHost(Layer layer) {
    return layer == Layer::HostHeadless || layer == Layer::HostSdl || layer == Layer::HostWeb;
}

// The second component of "src/sound/wave_file.h": "sound".
std::string folderOf(const std::string& path) {
    std::size_t first = path.find('/');
    // "src/main.cpp" has no second slash and gives an empty name, which is no shell folder. A path
    // without any slash ends the same way: first is npos, and npos + 1 wraps to 0.
    std::size_t second = path.find('/', first + 1);
    return second == std::string::npos ? std::string() : path.substr(first + 1, second - first - 1);
}

struct Include {
    int line = 0;
    bool angled = false;
    std::string name;
};

// The include a line holds: `#include "x"` or `#include <x>`, blanks allowed
// around the '#'. Text that merely mentions one (a comment, a string) is none.
std::optional<Include> includeOn(std::string_view text) {
    auto skipBlanks = [&] {
        while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    };
    skipBlanks();
    if (text.empty() || text.front() != '#') return std::nullopt;
    text.remove_prefix(1);
    skipBlanks();
    if (text.rfind("include", 0) != 0) return std::nullopt;
    text.remove_prefix(7);
    skipBlanks();
    // Also turns away `#include_next <x>` and an include through a macro, as neither has a
    // delimiter at this point.
    if (text.empty() || (text.front() != '<' && text.front() != '"')) return std::nullopt;
    const char close = text.front() == '<' ? '>' : '"';
    Include include;
    include.angled = close == '>';
    text.remove_prefix(1);
    const std::size_t end = text.find(close);
    if (end == std::string_view::npos || end == 0) return std::nullopt;
    // Copied, because the view points into the caller's line, which the next getline overwrites.
    include.name = std::string(text.substr(0, end));
    return include;
}

std::vector<Include> includesIn(const fs::path& file) {
    std::vector<Include> includes;
    std::ifstream in(file);
    std::string text;
    int number = 0;
    while (std::getline(in, text)) {
        ++number;
        if (std::optional<Include> include = includeOn(text)) {
            include->line = number;
            includes.push_back(std::move(*include));
        }
    }
    return includes;
}

// The file a quoted include names, from the root; empty when there is none.
// Beside the including file first, then from src/ (and tools/ for the tools).
std::string resolve(const fs::path& root, const std::string& from, const std::string& name) {
    std::vector<fs::path> candidates = {fs::path(from).parent_path() / name, fs::path("src") / name};
    const Layer source = layerOf(from);
    if (source == Layer::Tools || source == Layer::Web) candidates.push_back(fs::path("tools") / name);
    // The page's code reaches the separate programs' files by their folders.
    if (source == Layer::Web && fs::is_directory(root / "tools"))
        for (const auto& entry : fs::directory_iterator(root / "tools"))
            if (entry.is_directory()) candidates.push_back(fs::path("tools") / entry.path().filename() / name);
    // The first match wins, so the order of the candidates matters. Normalizing folds "..", which
    // layerOf's prefix tests rely on: "src/sound/../dos/a.h" becomes "src/dos/a.h" and counts as
    // dos, not as sound.
    for (const fs::path& candidate : candidates)
        if (fs::is_regular_file(root / candidate)) return candidate.lexically_normal().generic_string();
    return {};
}

// Why `from` may not include `to` (a file of the tree), or empty.
std::string quotedIncludeRule(const std::string& from, const std::string& to) {
    const Layer source = layerOf(from);
    const Layer target = layerOf(to);
    // The order of the tests matters: web/ and tools/ are settled first, since their ranks do not
    // tell what they may use, and the tests after that deal with src/ alone.
    if (target == Layer::None) return "the included file is in no layer";
    if (target == Layer::Web && source != Layer::Web) return "only the page's own code uses web/";
    if (source == Layer::Web) return {};
    if (source == Layer::Tools) {
        if (target == Layer::Shell || target == Layer::App) return "the separate programs do not use the shell";
        if (isHost(target)) return "the separate programs do not use the hosts";
        return {};
    }
    if (target == Layer::Tools) return "src/ does not use the separate programs";
    if (rank(target) > rank(source)) return "a layer includes from a layer above it";
    if (isHost(source) && isHost(target) && source != target) return "the hosts do not know each other";
    // Shell and drive check both have rank 5, so the rank test lets them through. This holds only
    // when one side is the drive check and the other the shell; the app, at rank 6, may include
    // either.
    if ((source == Layer::DriveCheck) != (target == Layer::DriveCheck) &&
        (source == Layer::Shell || target == Layer::Shell))
        return "the drive check and the shell do not know each other";
    // The hosts (3) lie below the drive check (5) and the platform (4), so the rank test alone
    // would allow what this line and the next forbid.
    if (source == Layer::DriveCheck && isHost(target)) return "the drive check reads files, not the hosts";
    if (source == Layer::Platform && isHost(target)) return "the platform sees the host interface only";
    // Shell files may include each other. Of the lower layers only the platform is left, and there
    // the whole path must be in the list, which works because resolve returns it normalized.
    if (source == Layer::Shell && target != Layer::Shell) {
        if (target != Layer::Platform) return "the shell calls only the platform";
        if (!kPlatformPublicHeaders.count(to)) return "the shell uses only the platform's public headers";
    }
    return {};
}

std::string angledIncludeRule(Layer source, const std::string& name) {
    const bool sdl = name.rfind("SDL", 0) == 0;
    if (sdl && source != Layer::HostSdl && source != Layer::Tools) return "SDL belongs to host/sdl";
    if (name.rfind("emscripten", 0) == 0 && source != Layer::HostWeb && source != Layer::Web)
        return "emscripten belongs to host/web and web/";
    // Comes before the POSIX test, so a shell file with <unistd.h> is refused here and the test
    // below needs no case for the shell.
    if (source == Layer::Shell && !kStandardHeaders.count(name))
        return "the shell includes no system header but the C++ standard library's";
    const bool posix = name.rfind("sys/", 0) == 0 || kPosixHeaders.count(name);
    if (posix && (source == Layer::Dos || source == Layer::Machine || source == Layer::Platform ||
                  source == Layer::DriveCheck))
        return "POSIX calls go through host/ (host/system for the platform's)";
    return {};
}

std::vector<std::string> sourceFiles(const fs::path& root) {
    std::vector<std::string> files;
    for (const char* top : {"src", "tools", "web"}) {
        if (!fs::is_directory(root / top)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(root / top)) {
            const std::string extension = entry.path().extension().string();
            if (entry.is_regular_file() && (extension == ".h" || extension == ".cpp"))
                files.push_back(entry.path().lexically_relative(root).generic_string());
        }
    }
    // Directory iteration has no fixed order; sorting gives the same tree the same report each
    // time.
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

// Goes by the text of the path alone, so it must start at the root, use '/' and hold no "..".
Layer layerOf(const std::string& path) {
    auto under = [&](std::string_view prefix) { return path.rfind(prefix, 0) == 0; };
    if (under("tools/")) return Layer::Tools;
    if (under("web/")) return Layer::Web;
    if (!under("src/")) return Layer::None;
    if (under("src/dos/")) return Layer::Dos;
    if (under("src/machine/")) return Layer::Machine;
    if (under("src/host/system/")) return Layer::HostSystem;
    if (under("src/host/common/")) return Layer::HostCommon;
    if (under("src/host/headless/")) return Layer::HostHeadless;
    if (under("src/host/sdl/")) return Layer::HostSdl;
    if (under("src/host/web/")) return Layer::HostWeb;
    // The host interface, directly in src/host/.
    if (under("src/host/") && path.find('/', 9) == std::string::npos) return Layer::HostCommon;
    if (under("src/platform/")) return Layer::Platform;
    if (under("src/app/")) return Layer::App;
    if (under("src/drive_check/")) return Layer::DriveCheck;
    if (kShellFolders.count(folderOf(path))) return Layer::Shell;
    return Layer::None;
}

std::vector<Violation> checkIncludes(const fs::path& root) {
    std::vector<Violation> violations;
    for (const std::string& file : sourceFiles(root)) {
        const Layer source = layerOf(file);
        if (source == Layer::None) {
            violations.push_back({file, 0, {}, "the file's folder is in no layer"});
            continue;
        }
        for (const Include& include : includesIn(root / file)) {
            std::string reason;
            if (include.angled) {
                reason = angledIncludeRule(source, include.name);
            } else {
                const std::string target = resolve(root, file, include.name);
                // A standard header written in quotes usually resolves to nothing and is reported
                // too: quotes are for files of the tree.
                reason = target.empty() ? "names no file of the tree" : quotedIncludeRule(file, target);
            }
            if (reason.empty()) continue;
            const std::string written = include.angled ? "<" + include.name + ">" : "\"" + include.name + "\"";
            violations.push_back({file, include.line, written, reason});
        }
    }
    return violations;
}

FolderGraph shellFolderIncludes(const fs::path& root) {
    FolderGraph graph;
    for (const std::string& file : sourceFiles(root)) {
        if (layerOf(file) != Layer::Shell) continue;
        const std::string folder = folderOf(file);
        // Makes the folder's entry even when it includes no other, so the graph holds each shell
        // folder that has a source file.
        graph[folder];
        for (const Include& include : includesIn(root / file)) {
            if (include.angled) continue;
            const std::string target = resolve(root, file, include.name);
            // An unresolved include is an empty path, whose layer is None, so it is passed over.
            // Includes within one folder are left out, since findCircle would take an edge from a
            // folder to itself for a circle.
            if (layerOf(target) == Layer::Shell && folderOf(target) != folder) graph[folder].insert(folderOf(target));
        }
    }
    return graph;
}

std::vector<std::string> findCircle(const FolderGraph& graph) {
    // Depth first; a folder met again while still on the path closes a circle.
    std::vector<std::string> path;
    // Folders searched to the end without a circle; another way into one need not be followed
    // again.
    std::set<std::string> finished;
    std::function<bool(const std::string&)> visit = [&](const std::string& folder) {
        auto onPath = std::find(path.begin(), path.end(), folder);
        if (onPath != path.end()) {
            // Drops the way that led into the circle: with startup, sound, toolkit on the path and
            // sound met again, the result is sound, toolkit, sound.
            path.erase(path.begin(), onPath);
            path.push_back(folder);
            return true;
        }
        if (finished.count(folder)) return false;
        path.push_back(folder);
        auto edges = graph.find(folder);
        if (edges != graph.end())
            for (const std::string& next : edges->second)
                if (visit(next)) return true;
        // Reached only when no circle was found below; otherwise the path stays as it is, for
        // findCircle to return.
        path.pop_back();
        finished.insert(folder);
        return false;
    };
    for (const auto& [folder, edges] : graph) {
        (void)edges;
        if (visit(folder)) return path;
    }
    return {};
}

}  // namespace house
