#pragma once
// The house rule on includes, read from the source tree: which layer a file
// belongs to and which layers and system headers it may include.
//
//   dos < machine < host/system, host/common < host/headless, host/sdl, host/web < platform
//     < shell, drive_check < app, and web/ (the page's own program) on top
//
// A layer includes only its own and lower layers, and besides:
// - host/headless and host/sdl do not know each other, and the platform
//   knows neither (it sees the host interface only);
// - the shell folders (startup, desktop, dialogs, sound, toolkit, shared)
//   include each other and the platform's public headers only, and no
//   system header outside the C++ standard library (no SDL, no POSIX);
// - the drive check (drive_check) reads drives on its own: it does not use
//   the shell, the shell does not use it, and neither host knows it;
// - SDL headers appear only in host/sdl and in the separate programs;
// - the separate programs (tools/) use the layers up to the platform, never
//   the shell, the program's entry or the hosts;
// - the page's own code (web/) may use everything below it and the separate
//   programs' code, and nothing of src/ or tools/ includes it;
// - emscripten's headers appear only in host/web and web/.
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace house {

enum class Layer {
    Dos,
    Machine,
    HostSystem,
    HostCommon,
    HostHeadless,
    HostSdl,
    HostWeb,
    Platform,
    Shell,
    DriveCheck,
    App,
    Tools,
    Web,
    None
};

// The layer of a file given by its path from the tree's root
// ("src/machine/vga.h"); None for a path outside the layers.
Layer layerOf(const std::string& path);

struct Violation {
    std::string file;     // from the tree's root
    int line = 0;
    std::string include;  // as written, with its <> or ""
    std::string reason;
};

// Every include of every .h and .cpp file under src/, tools/ and web/ of
// `root` that breaks the rule.
std::vector<Violation> checkIncludes(const std::filesystem::path& root);

// Which shell folder includes which other shell folder.
using FolderGraph = std::map<std::string, std::set<std::string>>;
FolderGraph shellFolderIncludes(const std::filesystem::path& root);
// The folders of one circle in the graph ("startup", "sound", "startup"),
// empty when there is none.
std::vector<std::string> findCircle(const FolderGraph& graph);

}  // namespace house
