// house-check ROOT: fails the build when a file of the tree includes what
// its layer may not, or the shell's folders include each other in a circle.
// house-check --links NM RANK=ARCHIVE...: fails it when a layer's library
// needs a definition that only a library above it has.
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "include_rules.h"
#include "link_rules.h"

namespace {

int checkLinks(int argc, char** argv) {
    std::vector<house::LayerLibrary> libraries;
    for (int at = 3; at < argc; ++at) {
        const std::string argument = argv[at];
        const std::size_t equals = argument.find('=');
        if (equals == std::string::npos) throw std::runtime_error("not RANK=ARCHIVE: " + argument);
        libraries.push_back({std::stoi(argument.substr(0, equals)), argument.substr(equals + 1)});
    }
    const std::vector<house::LinkViolation> violations = house::checkLinks(argv[2], libraries);
    for (const house::LinkViolation& v : violations)
        std::fprintf(stderr, "error: %s needs %s, which only %s above it defines: this breaks the house rule\n",
                     v.user.c_str(), v.symbol.c_str(), v.provider.c_str());
    return violations.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        if (argc >= 3 && std::string(argv[1]) == "--links") return checkLinks(argc, argv);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "house-check: %s\n", failure.what());
        return 2;
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: house-check SOURCE_ROOT | --links NM RANK=ARCHIVE...\n");
        return 2;
    }
    const std::filesystem::path root = argv[1];
    int faults = 0;
    for (const house::Violation& v : house::checkIncludes(root)) {
        std::fprintf(stderr, "%s:%d: error: %s breaks the house rule: %s\n", (root / v.file).c_str(), v.line,
                     v.include.empty() ? "the file" : v.include.c_str(), v.reason.c_str());
        ++faults;
    }
    const std::vector<std::string> circle = house::findCircle(house::shellFolderIncludes(root));
    if (!circle.empty()) {
        std::string path;
        for (const std::string& folder : circle) path += (path.empty() ? "" : " -> ") + folder;
        std::fprintf(stderr, "error: the shell's folders include each other in a circle: %s\n", path.c_str());
        ++faults;
    }
    return faults == 0 ? 0 : 1;
}
