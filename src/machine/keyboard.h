#pragma once
// The BIOS keyboard buffer: keys wait in the order typed. A key is its
// character code, or 0 with the scan code for keys without a character.
// Ctrl+Break does not enter the buffer; it raises a flag the platform sees.
#include <cstdint>
#include <deque>

#include "machine/change_counters.h"

namespace machine {

struct Key {
    std::uint8_t character = 0;
    std::uint8_t scanCode = 0;
};

class Keyboard {
public:
    // The BIOS buffer holds 15 keys; further keys are dropped (the PC beeps).
    static constexpr std::size_t kCapacity = 15;

    explicit Keyboard(ChangeCounters& changes) : changes_(changes) {}

    void press(Key key) {
        if (buffer_.size() < kCapacity) buffer_.push_back(key);
        changes_.note(Change::Key);
    }
    bool empty() const { return buffer_.empty(); }
    bool full() const { return buffer_.size() >= kCapacity; }
    Key take() {
        Key key = buffer_.front();
        buffer_.pop_front();
        return key;
    }
    void discardAll() { buffer_.clear(); }

    void pressCtrlBreak() {
        breakPending_ = true;
        changes_.note(Change::Key);
    }
    bool breakPending() const { return breakPending_; }
    bool takeCtrlBreak() {
        bool pending = breakPending_;
        breakPending_ = false;
        return pending;
    }

private:
    ChangeCounters& changes_;
    std::deque<Key> buffer_;
    bool breakPending_ = false;
};

}  // namespace machine
