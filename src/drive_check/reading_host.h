#pragma once
// The host the drive check's platform runs on: no window, no input, a clock
// that stands still. The check only reads files through the platform, the
// same operations the shell reads them with.
#include "host/host.h"

namespace drive_check {

class ReadingHost : public host::Host {
public:
    void attach(machine::HostFront& front) override { (void)front; }
    host::Nanoseconds now() override { return 0; }
    double timeOfDayAtStart() const override { return 12 * 3600.0; }
    void pump(host::InputDelivery delivery) override { (void)delivery; }
    void waitUntil(host::Nanoseconds deadline, host::InputDelivery delivery) override {
        (void)deadline;
        (void)delivery;
    }
    void play(host::Nanoseconds at, std::span<const std::int16_t> frames) override {
        (void)at;
        (void)frames;
    }
};

}  // namespace drive_check
