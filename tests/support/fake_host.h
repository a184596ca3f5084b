#pragma once
// A host for unit tests: a virtual clock that jumps to every deadline, no
// input unless a test puts it into the machine, audio kept in memory.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/host.h"

namespace test {

class FakeHost : public host::Host {
public:
    explicit FakeHost(double timeOfDayAtStart = 12 * 3600.0) : timeOfDay_(timeOfDayAtStart) {}

    void attach(machine::HostFront& front) override { front.attachAudio(this); }
    host::Nanoseconds now() override { return now_; }
    double timeOfDayAtStart() const override { return timeOfDay_; }
    void pump(host::InputDelivery) override { now_ += 1000; }
    void waitUntil(host::Nanoseconds deadline, host::InputDelivery) override {
        ++waits;
        if (onWait) onWait();
        if (deadline != machine::kNever && deadline > now_) now_ = deadline;
        if (deadline == machine::kNever) now_ += machine::kNanosecondsPerSecond;
    }
    void play(host::Nanoseconds at, std::span<const std::int16_t> frames) override {
        audioStarts.push_back(at);
        audio.insert(audio.end(), frames.begin(), frames.end());
    }

    bool showsWindow() const override { return windowShown; }
    std::optional<host::WindowPlace> windowPlace() override { return place; }
    void takeFocusBack() override { ++focusTakenBack; }
    void setTitleNotice(const std::string& notice) override { titleNotice = notice; }

    void advance(host::Nanoseconds by) { now_ += by; }

    // Whether the host pretends to show the screen in a window, and where.
    bool windowShown = false;
    std::optional<host::WindowPlace> place;
    int focusTakenBack = 0;
    // What the window's title says after the program's name.
    std::string titleNotice;

    int waits = 0;
    // Runs at every wait: a test's stand-in for the user (a release, a key).
    std::function<void()> onWait;
    std::vector<host::Nanoseconds> audioStarts;
    std::vector<std::int16_t> audio;

private:
    host::Nanoseconds now_ = 0;
    double timeOfDay_;
};

}  // namespace test
