#pragma once
// What a program that waits could see change, one counter per kind. The
// devices count their changes here and know nothing of who looks; the
// platform's idle watch decides from them when a polling loop may sleep and
// what wakes it, and the hosts learn from them whether input reached the
// machine and whether the picture changed.
#include <array>
#include <cstddef>
#include <cstdint>

namespace machine {

enum class Change : std::size_t {
    Key,           // a key typed, Ctrl+Break
    Pointer,       // the pointer moved, a button went up or down, the pointer shown or hidden
    ButtonReport,  // a status read reported a held change of the buttons: the next may answer otherwise
    Screen,        // the picture changed
    PortAnswer,    // a device event that changes what a port reads
    DeviceEvent,   // any device event, a DMA transfer moving on among them
    Quit,          // a first request to end
    Count,
};

class ChangeCounters {
public:
    void note(Change what) { ++counts_[static_cast<std::size_t>(what)]; }
    std::uint64_t count(Change what) const { return counts_[static_cast<std::size_t>(what)]; }

private:
    std::array<std::uint64_t, static_cast<std::size_t>(Change::Count)> counts_{};
};

}  // namespace machine
