// The sound card at work: the pause between two blocks and the processor
// time while a sound plays, on a host that follows the real clock and in the
// SDL window; and the memory a long sound takes, on a virtual clock.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "host/sdl/sdl_host.h"
#include "platform/dos_paths.h"
#include "platform/runtime.h"
#include "sound/dma_playback.h"
#include "sound/wave_bytes.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;
using machine::Nanoseconds;

namespace {

// Keeps only where each piece of sound was placed and how long it is.
class CountingHost : public host::Host {
public:
    struct Piece {
        Nanoseconds at;
        std::size_t frames;
    };
    void attach(machine::HostFront& front) override { front.attachAudio(this); }
    double timeOfDayAtStart() const override { return 12 * 3600.0; }
    void pump(host::InputDelivery) override {}
    void play(Nanoseconds at, std::span<const std::int16_t> frames) override { pieces.push_back({at, frames.size() / 2}); }
    std::vector<Piece> pieces;
};

// Machine time is real time; a wait sleeps until its deadline.
class RealTimeHost : public CountingHost {
public:
    Nanoseconds now() override {
        return static_cast<Nanoseconds>(
            std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start_).count());
    }
    void waitUntil(Nanoseconds deadline, host::InputDelivery) override {
        const Nanoseconds limit = now() + 100'000'000;
        std::this_thread::sleep_until(start_ + std::chrono::nanoseconds(std::min(deadline, limit)));
    }

private:
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

// The window's host, noting where the sound goes before it plays it.
class RecordingSdlHost : public host::SdlHost {
public:
    void play(Nanoseconds at, std::span<const std::int16_t> frames) override {
        pieces.push_back({at, frames.size() / 2});
        SdlHost::play(at, frames);
    }
    std::vector<CountingHost::Piece> pieces;
};

// A virtual clock that jumps to every deadline; notes the resident memory now and then.
class VirtualHost : public CountingHost {
public:
    Nanoseconds now() override { return now_ += 1000; }
    void waitUntil(Nanoseconds deadline, host::InputDelivery) override {
        if (deadline != machine::kNever && deadline > now_) now_ = deadline;
        if (++waits_ % 16 == 0) peakResidentKb = std::max(peakResidentKb, residentKb());
    }
    void play(Nanoseconds, std::span<const std::int16_t>) override {}

    static long residentKb() {
        long pages = 0, resident = 0;
        std::ifstream("/proc/self/statm") >> pages >> resident;
        return resident * (sysconf(_SC_PAGESIZE) / 1024);
    }
    long peakResidentKb = 0;

private:
    Nanoseconds now_ = 0;
    std::uint64_t waits_ = 0;
};

struct Session {
    machine::Machine machine;
    fs::path drive = test::makeTempFolder("sound-bench");
    platform::Runtime runtime;
    explicit Session(host::Host& host) : runtime(machine, host, {}) {
        machine.attachAudio(&host);
        runtime.drives->mapDrive('C', drive);
        runtime.environment.set("BLASTER", "A220 I5 D1 T3");
        platform::installRuntime(&runtime);
    }
    ~Session() {
        platform::installRuntime(nullptr);
        fs::remove_all(drive);
    }
    void writeSound(const std::string& bytes) { std::ofstream(drive / "SOUND.WAV", std::ios::binary) << bytes; }
};

double processSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// A 10 s, 440 Hz mono sound at 11025 Hz: 16 blocks, 15 pauses between them.
template <typename Host>
void TenSecondSound(benchmark::State& state) {
    Host host;
    if constexpr (std::is_same_v<Host, RecordingSdlHost>) {
        // A window of its own, off the screen unless a display is given.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
    }
    Session session(host);
    try {
        host.attach(session.machine);
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
        return;
    }
    session.writeSound(test::waveFile({}, test::sineSamples(440, 11025, 10.0)));
    for (auto _ : state) {
        host.pieces.clear();
        const auto wallStart = std::chrono::steady_clock::now();
        const double cpuStart = processSeconds();
        PlayWave("C:\\SOUND.WAV");
        const double cpu = processSeconds() - cpuStart;
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
        state.SetIterationTime(wall);

        // A pause shows where a piece of sound does not start where the one before ended.
        double longestPause = 0, pauses = 0, pauseCount = 0;
        for (std::size_t i = 1; i < host.pieces.size(); ++i) {
            const auto& before = host.pieces[i - 1];
            const double end = static_cast<double>(before.at) * 1e-9 + static_cast<double>(before.frames) / 44100.0;
            const double gap = static_cast<double>(host.pieces[i].at) * 1e-9 - end;
            if (gap > 30e-6) {
                longestPause = std::max(longestPause, gap);
                pauses += gap;
                ++pauseCount;
            }
        }
        state.counters["cpu_percent"] = 100 * cpu / wall;
        state.counters["pauses"] = pauseCount;
        state.counters["mean_pause_ms"] = pauseCount ? 1e3 * pauses / pauseCount : 0;
        state.counters["longest_pause_ms"] = 1e3 * longestPause;
    }
    state.SetLabel("targets: pause under 1 ms, CPU under 5 % of one core");
}
BENCHMARK(TenSecondSound<RealTimeHost>)->Name("TenSecondSound/real_clock")->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(TenSecondSound<RecordingSdlHost>)->Name("TenSecondSound/sdl_window")->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// Resident memory while playing, above what it was before: a 1 s sound and
// a 50 MB one (38 minutes) at 22050 bytes a second.
void LongSoundMemory(benchmark::State& state) {
    const std::int64_t bytes = state.range(0);
    VirtualHost host;
    Session session(host);
    test::WaveFields fields;
    fields.sampleRate = 22050;
    fields.bytesPerSecond = 22050;
    std::string samples = test::sineSamples(440, 22050, 1.0);
    std::string data;
    data.reserve(static_cast<std::size_t>(bytes));
    while (static_cast<std::int64_t>(data.size()) < bytes) data += samples;
    data.resize(static_cast<std::size_t>(bytes));
    session.writeSound(test::waveFile(fields, data));
    data.clear();
    data.shrink_to_fit();
    samples.clear();

    for (auto _ : state) {
        const long before = VirtualHost::residentKb();
        host.peakResidentKb = before;
        const auto start = std::chrono::steady_clock::now();
        PlayWave("C:\\SOUND.WAV");
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        host.peakResidentKb = std::max(host.peakResidentKb, VirtualHost::residentKb());
        state.counters["resident_growth_kb"] = static_cast<double>(host.peakResidentKb - before);
        state.counters["sound_mb"] = static_cast<double>(bytes) / 1e6;
    }
    state.SetLabel("virtual clock; target: the same growth for both");
}
BENCHMARK(LongSoundMemory)->Arg(22050)->Arg(50'000'000)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
