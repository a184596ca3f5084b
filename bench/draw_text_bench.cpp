// DrawText of 40 button captions with the demo drive's Plume.qbf, and the
// start-up work apart from its 72 clock ticks.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "platform/dos_paths.h"
#include "platform/dos_services.h"
#include "platform/runtime.h"
#include "startup/startup_sequence.h"
#include "support/fake_host.h"
#include "support/fixture_drive.h"
#include "support/temp_folder.h"
#include "desktop/desktop_screen.h"
#include "shared/shell_state.h"
#include "toolkit/font_renderer.h"
#include "toolkit/mouse.h"

namespace fs = std::filesystem;

namespace {

// Times the shell's drawing, its start-up and a button press on a fake host, without a window.
// Bench maps drive C: to the folder it is given and keeps the runtime installed for as long as it
// lives, so each benchmark builds one before it calls the shell's global functions. Screen mode,
// font and links are prepared outside the timed loops. DrawMode is shared state that makes
// DrawDesktop paint at 1 and test for a press at 0, so it must be set before the call.
struct Bench {
    machine::Machine machine;
    test::FakeHost host;
    platform::Runtime runtime{machine, host, {}};
    explicit Bench(const fs::path& drive) {
        host.attach(machine);
        runtime.drives->mapDrive('C', drive);
        platform::installRuntime(&runtime);
    }
    ~Bench() { platform::installRuntime(nullptr); }
};

void DrawFortyCaptions(benchmark::State& state) {
    Bench bench(TESSARIN_BUILD_DIR "/demo-drive");
    SetScreenMode(ScreenMode::GraphicsMode);
    LoadFont("C:\\TESSARIN\\Plume.qbf", 2);
    const char* captions[] = {"Terminal", "Files", "Read me", "Web browser", "Sound settings"};
    for (auto _ : state) {
        // Four columns of ten: caption 39 is in column 3, row 9, at x = 14 + 160 * 3 = 494 and y =
        // 26 + 25 * 9 = 251.
        for (int i = 0; i < 40; ++i)
            DrawText(captions[i % 5], static_cast<std::int16_t>(14 + 160 * (i / 10)),
                     static_cast<std::int16_t>(26 + 25 * (i % 10)), 0, 2, 0);
    }
    state.SetLabel("40 captions per iteration");
}
BENCHMARK(DrawFortyCaptions)->Unit(benchmark::kMicrosecond);

void StartUpWork(benchmark::State& state) {
    fs::path drive = test::makeTempFolder("bench-drive");
    test::FixtureDrive fixture;
    // Slots 1, 4, 7 and so on up to 40 give 14 links, with gaps between them.
    for (int slot = 1; slot <= 40; slot += 3) fixture.links[slot] = test::linkFile("Link", "C:\\", "cmd");
    fixture.writeTo(drive);
    // Without the overwrite option copy_file throws if the fixture has already put a file there.
    fs::copy_file(TESSARIN_BUILD_DIR "/demo-drive/TESSARIN/Plume.qbf", drive / "TESSARIN" / "Plume.qbf",
                  fs::copy_options::overwrite_existing);
    Bench bench(drive);
    // DoNotOptimize keeps the result in use, so the compiler cannot drop it as unused.
    for (auto _ : state) benchmark::DoNotOptimize(RunStartUp());
    state.SetLabel("one start-up; its 72 ticks pass on a virtual clock");
    fs::remove_all(drive);
}
BENCHMARK(StartUpWork)->Unit(benchmark::kMillisecond);

void UseFortyLinks() {
    ColourScheme = {3, 1, 15, 0, 7, 15, 8, 7, 0, 15, 8, 7};
    for (int slot = 1; slot <= 40; ++slot) LinkTable[slot] = {true, "Link " + std::to_string(slot), "C:\\", "cmd"};
}

void DrawFullDesktop(benchmark::State& state) {
    Bench bench(TESSARIN_BUILD_DIR "/demo-drive");
    SetScreenMode(ScreenMode::GraphicsMode);
    LoadFont("C:\\TESSARIN\\Plume.qbf", 2);
    UseFortyLinks();
    MenuOpen = 1;
    for (auto _ : state) {
        // Set again on each pass, because the step before DrawBars puts it back to 0.
        DrawMode = 1;
        DrawDesktop();
        DrawMode = 0;
        DrawBars();
    }
    state.SetLabel("40 links, menu, Start, clock and bars");
}
BENCHMARK(DrawFullDesktop)->Unit(benchmark::kMicrosecond);

// From the press being in the machine to the pressed look being in the frame:
// one hit test of the desktop, the pointer on the last link.
void PressToPressedLook(benchmark::State& state) {
    Bench bench(TESSARIN_BUILD_DIR "/demo-drive");
    SetScreenMode(ScreenMode::GraphicsMode);
    LoadFont("C:\\TESSARIN\\Plume.qbf", 2);
    UseFortyLinks();
    DrawMode = 1;
    DrawDesktop();
    DrawMode = 0;
    // DrawDesktop holds on to a pressed button until it is released. This hook lets the button go
    // while the shell waits; otherwise the timed loop would not get past its first press.
    bench.host.onWait = [&] { bench.machine.mouse.setButtons(0); };
    for (auto _ : state) {
        // The driver still holds the last release for the reads that have
        // not reported it; a reset makes the press the next news.
        MouseCommand("Init");
        MouseCommand("Show");
        // The last caption of a grid like that in DrawFortyCaptions starts at (494, 251), and this
        // point lies a little right of and below it.
        bench.machine.mouse.movePointer(540, 260);
        bench.machine.mouse.setButtons(1);
        MouseLeft = -1;
        DrawDesktop();
        if (PressedButtonId != 48) state.SkipWithError("slot 40 did not take the press");
        // Cleared so that the next pass cannot meet the check with this pass's value.
        PressedButtonId = 0;
    }
    state.SetLabel("hit test, pressed look, release, raised look");
}
BENCHMARK(PressToPressedLook)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
