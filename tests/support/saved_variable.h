#pragma once
// Keeps an environment variable as it was when made and puts it back,
// unset again if it was unset, when destroyed. Every test that changes the
// environment does it through one of these.
#include <cstdlib>
#include <optional>
#include <string>

namespace test {

class SavedVariable {
public:
    explicit SavedVariable(std::string name) : name_(std::move(name)) {
        if (const char* value = std::getenv(name_.c_str())) value_ = value;
    }
    // Saves the variable, then sets it to `value` (unsets it for nullopt).
    SavedVariable(std::string name, const std::optional<std::string>& value) : SavedVariable(std::move(name)) {
        if (value) setenv(name_.c_str(), value->c_str(), 1);
        else unsetenv(name_.c_str());
    }
    ~SavedVariable() {
        if (value_) setenv(name_.c_str(), value_->c_str(), 1);
        else unsetenv(name_.c_str());
    }
    SavedVariable(const SavedVariable&) = delete;
    SavedVariable& operator=(const SavedVariable&) = delete;

private:
    std::string name_;
    std::optional<std::string> value_;
};

}  // namespace test
