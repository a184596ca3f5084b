#pragma once
// BLASTER set to a value (or unset) for the lifetime of the object; the
// shell's processes started meanwhile inherit it.
#include <cstdlib>
#include <optional>
#include <string>

namespace test {

class BlasterVariable {
public:
    explicit BlasterVariable(const std::optional<std::string>& value) {
        if (const char* old = std::getenv("BLASTER")) saved_ = old;
        if (value) setenv("BLASTER", value->c_str(), 1);
        else unsetenv("BLASTER");
    }
    ~BlasterVariable() {
        if (saved_) setenv("BLASTER", saved_->c_str(), 1);
        else unsetenv("BLASTER");
    }
    BlasterVariable(const BlasterVariable&) = delete;
    BlasterVariable& operator=(const BlasterVariable&) = delete;

private:
    std::optional<std::string> saved_;
};

}  // namespace test
