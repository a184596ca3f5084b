#pragma once
// Software interrupt vectors 0-255. A device installs a handler on its
// vector; a vector with nothing installed returns the registers unchanged.
#include <array>
#include <cstdint>
#include <functional>

namespace machine {

// The register image of a software interrupt, fields in the order the shell
// passes them.
struct RegisterSet {
    std::uint16_t ax = 0, bx = 0, cx = 0, dx = 0, bp = 0, si = 0, di = 0, flags = 0;
};

class InterruptTable {
public:
    using Handler = std::function<void(RegisterSet&)>;

    void install(std::uint8_t vector, Handler handler) { vectors_[vector] = std::move(handler); }
    void remove(std::uint8_t vector) { vectors_[vector] = nullptr; }
    void invoke(std::uint8_t vector, RegisterSet& registers) {
        if (vectors_[vector]) vectors_[vector](registers);
    }

private:
    std::array<Handler, 256> vectors_{};
};

}  // namespace machine
