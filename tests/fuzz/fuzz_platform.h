#pragma once
// One emulated PC and its platform for the whole run of a fuzz target, as
// the shell has them: a host on a virtual clock that jumps to every
// deadline, drive C: a temporary folder (removed when the target ends).
// Each input starts with the files closed and a budget of virtual time, so
// that no input can keep the shell waiting for ever.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "host/host.h"
#include "machine/machine.h"
#include "platform/runtime.h"

namespace fuzz {

// Virtual time: 1 us a pump, a jump to every deadline, a quit request once
// the input's budget of time is spent or when waited on for nothing.
class VirtualHost : public host::Host {
public:
    void attach(machine::HostFront& front) override;
    host::Nanoseconds now() override { return now_; }
    double timeOfDayAtStart() const override { return 12 * 3600.0; }
    void pump(host::InputDelivery delivery) override;
    void waitUntil(host::Nanoseconds deadline, host::InputDelivery delivery) override;
    void play(host::Nanoseconds, std::span<const std::int16_t>) override {}

    // The input may run until `budget` of virtual time from now.
    void startInput(host::Nanoseconds budget);

private:
    void quitWhenSpent();

    machine::HostFront* front_ = nullptr;
    host::Nanoseconds now_ = 0;
    host::Nanoseconds end_ = machine::kNever;
};

class Platform {
public:
    Platform();
    ~Platform();
    Platform(const Platform&) = delete;
    Platform& operator=(const Platform&) = delete;

    // Before each input: files closed, the quit request of the last input
    // gone, the screen in the graphics mode, `budget` of virtual time.
    void startInput(host::Nanoseconds budget = 60 * machine::kNanosecondsPerSecond);
    // A file below drive C: (a relative host path).
    void writeFile(const std::string& relativePath, std::span<const std::uint8_t> bytes);
    std::filesystem::path drive() const { return drive_; }

    machine::Machine machine;
    VirtualHost host;
    platform::Runtime runtime;

private:
    std::filesystem::path drive_;
};

// The target's one platform, made on first use.
Platform& platformForRun();

// A folder of its own under the system's temporary folder, named with the
// process id and removed when the process exits; folders that a crashed or
// killed run left are removed at the first call.
std::filesystem::path makeFolder(const std::string& prefix);

}  // namespace fuzz
