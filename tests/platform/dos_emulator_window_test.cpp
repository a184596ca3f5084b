// The real DOSBox in a window on a private X server: it opens over the
// shell's window, at the scale the shell's window holds, centred on it.
#include <gtest/gtest.h>

#ifdef TESSARIN_HAVE_X11
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <thread>

#include "platform/dos_emulator.h"
#include "host/system/host_programs.h"
#include "support/temp_folder.h"
#include "support/xvfb_display.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct Placed {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Placed&) const = default;
};

// The first mapped top-level window whose name starts with `prefix`.
std::optional<Placed> windowNamed(Display* display, const char* prefix) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) return std::nullopt;
    std::optional<Placed> found;
    for (unsigned i = 0; i < count && !found; ++i) {
        char* name = nullptr;
        XWindowAttributes attributes{};
        if (XFetchName(display, children[i], &name) && name) {
            if (std::strncmp(name, prefix, std::strlen(prefix)) == 0 &&
                XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable)
                found = Placed{attributes.x, attributes.y, attributes.width, attributes.height};
            XFree(name);
        }
    }
    if (children) XFree(children);
    return found;
}

// The parent of a process, 0 when it is gone; and its name.
pid_t parentOf(pid_t process, std::string* name = nullptr) {
    std::ifstream stat("/proc/" + std::to_string(process) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return 0;
    const std::size_t open = line.find('('), close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos) return 0;
    if (name) *name = line.substr(open + 1, close - open - 1);
    char state = 0;
    int parent = 0;
    return std::sscanf(line.c_str() + close + 2, "%c %d", &state, &parent) == 2 ? parent : 0;
}

// DOSBox, started by this process (through the side that waits for it); 0
// while there is none.
pid_t dosBoxOfOurs() {
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string number = entry.path().filename().string();
        if (number.find_first_not_of("0123456789") != std::string::npos) continue;
        const auto process = static_cast<pid_t>(std::stoi(number));
        std::string name;
        pid_t up = parentOf(process, &name);
        if (name != "dosbox") continue;
        for (int depth = 0; up > 1 && depth < 4; ++depth, up = parentOf(up))
            if (up == getpid()) return process;
    }
    return 0;
}

TEST(DosEmulatorWindow, DosBoxOpensCentredOverTheShellsWindow) {
    if (host::findOnPath("dosbox").empty()) GTEST_SKIP() << "dosbox is not installed (scripts/install-deps.sh)";
    test::XvfbDisplay display("1920x1080x24");
    if (!display.available()) GTEST_SKIP() << "Xvfb cannot be started";
    Display* x = XOpenDisplay(display.name().c_str());
    ASSERT_NE(x, nullptr);
    const fs::path root = test::makeTempFolder("dos-window");
    // Waits five seconds on the BIOS tick count, then ends (the test ends
    // DOSBox before): mov ax, 40h; mov es, ax; mov bx, [es:6Ch]; add bx, 91;
    // again: mov ax, [es:6Ch]; cmp ax, bx; jb again; int 20h.
    std::ofstream(root / "WAIT.COM", std::ios::binary) << std::string(
        "\xB8\x40\x00\x8E\xC0\x26\x8B\x1E\x6C\x00\x81\xC3\x5B\x00"
        "\x26\xA1\x6C\x00\x39\xD8\x72\xF8\xCD\x20",
        24);
    fs::create_directories(root / "home");

    platform::DosProgramLaunch launch;
    launch.image = root / "WAIT.COM";
    launch.shownName = "WAIT.COM";
    launch.display = platform::EmulatorDisplay::Window;
    launch.environment = {{"HOME", (root / "home").string()},
                          {"PATH", std::getenv("PATH")},
                          {"DISPLAY", display.name()},
                          {"SDL_AUDIODRIVER", "dummy"},
                          {platform::kWindowVariable, "320,60,1280,960"}};
    auto run = std::async(std::launch::async, [&] { return platform::runDosProgram(launch); });

    // Its 640 x 400 at scale 2, the centres together (DOSBox opens its
    // window first at its own size, then scales it).
    const Placed expected{320, 140, 1280, 800};
    std::optional<Placed> placed;
    for (int attempt = 0; attempt < 1000 && placed != expected; ++attempt) {
        std::this_thread::sleep_for(20ms);
        placed = windowNamed(x, "DOSBox");
    }
    EXPECT_EQ(placed, expected);

    pid_t dosBox = 0;
    for (int attempt = 0; attempt < 500 && !(dosBox = dosBoxOfOurs()); ++attempt) std::this_thread::sleep_for(10ms);
    EXPECT_NE(dosBox, 0);
    if (dosBox) kill(dosBox, SIGTERM);
    run.wait();
    XCloseDisplay(x);
    fs::remove_all(root);
}

}  // namespace
#endif
