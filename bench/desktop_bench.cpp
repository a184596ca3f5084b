// Processor time of the desktop in a real SDL window (offscreen unless a
// display is given): idle in the main loop, and with the left button held
// down on a link (the button's wait for the release). Each runs 10 s.
// bench/window_bench.sh measures the whole program in a window instead.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "desktop/desktop_screen.h"
#include "desktop/main_loop.h"
#include "host/sdl/sdl_host.h"
#include "machine/machine.h"
#include "platform/dos_paths.h"
#include "platform/dos_services.h"
#include "platform/runtime.h"
#include "shared/shell_state.h"
#include "toolkit/button.h"
#include "toolkit/font_renderer.h"

namespace {

// Runs the desktop's own code on a real SDL host and sets its processor time against wall time.
// IdleDesktop sits in the main loop until a quit request ends it; ButtonHeldDown sits inside
// DrawDesktop until the button is let go. Both calls block, so the event that ends them goes on
// the machine's scheduler first. The shell's state is global, so each benchmark builds a Window,
// which installs the runtime before it sets that state.
constexpr machine::Nanoseconds kRunTime = 10 * machine::kNanosecondsPerSecond;

double processSeconds() {
    timespec t{};
    // This clock adds up every thread of the process, so threads started by SDL count too.
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Says on standard error which way the picture goes, chosen as in the program.
host::SdlHostOptions verboseWindow() {
    host::SdlHostOptions options;
    options.verbose = true;
    return options;
}

struct Window {
    machine::Machine machine;
    host::SdlHost host{verboseWindow()};
    // Members are destroyed in reverse order, so the runtime goes before the machine and host it
    // was built on.
    platform::Runtime runtime{machine, host, {}};
    bool ok = true;
    Window() {
        // The last argument 0 keeps a value already in the environment, so a caller can name a
        // real display. It has to be set before attach opens the window.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        try {
            host.attach(machine);
        } catch (const std::exception&) {
            // The failure is kept as a flag, and the benchmark skips itself before it measures.
            ok = false;
        }
        runtime.drives->mapDrive('C', TESSARIN_BUILD_DIR "/demo-drive");
        platform::installRuntime(&runtime);
        SetScreenMode(ScreenMode::GraphicsMode);
        LoadFont("C:\\TESSARIN\\Plume.qbf", 2);
        ColourScheme = {3, 1, 15, 0, 7, 15, 8, 7, 0, 15, 8, 7};
        for (int slot = 1; slot <= 40; ++slot) LinkTable[slot] = {true, "Link", "C:\\", "cmd"};
    }
    ~Window() { platform::installRuntime(nullptr); }
};

template <typename Body>
void measure(benchmark::State& state, Window& window, Body body) {
    for (auto _ : state) {
        const auto wallStart = std::chrono::steady_clock::now();
        const double cpuStart = processSeconds();
        body();
        const double cpu = processSeconds() - cpuStart;
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
        state.SetIterationTime(wall);
        // Over 10 s of wall time, 0.03 s of processor time gives 100 * 0.03 / 10 = 0.3, just on
        // the target.
        state.counters["cpu_percent"] = 100 * cpu / wall;
    }
    (void)window;
    state.SetLabel("target: at most 0.3 % of one core");
}

void IdleDesktop(benchmark::State& state) {
    Window window;
    if (!window.ok) return state.SkipWithError("no window");
    measure(state, window, [&] {
        // The deadline counts from the machine's present time, as building the window has already
        // used some.
        window.machine.scheduler.schedule(window.machine.now() + kRunTime,
                                          [&] { window.machine.requestQuit(); });
        try {
            ShowDesktop();
            MainLoop();
        } catch (const ProgramEnd&) {
        }
        // Cleared outside the try, so it runs whether MainLoop returned or ProgramEnd was thrown.
        window.machine.clearQuitRequest();
    });
}
BENCHMARK(IdleDesktop)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

void ButtonHeldDown(benchmark::State& state) {
    Window window;
    if (!window.ok) return state.SkipWithError("no window");
    measure(state, window, [&] {
        window.machine.mouse.movePointer(50, 35);
        window.machine.mouse.setButtons(1);
        window.machine.scheduler.schedule(window.machine.now() + kRunTime,
                                          [&] { window.machine.mouse.setButtons(0); });
        MouseLeft = -1;
        // With DrawMode at 0 DrawDesktop tests for a press instead of painting, and stays in the
        // pressed button until the scheduled release.
        DrawMode = 0;
        DrawDesktop();
        // Without a taken press there was no wait, and the figure would say nothing about a held
        // button.
        if (PressedButtonId != 8) state.SkipWithError("the link did not take the press");
    });
}
BENCHMARK(ButtonHeldDown)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
