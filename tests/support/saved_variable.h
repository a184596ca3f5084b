#pragma once
// Keeps an environment variable as it was when made and puts it back,
// unset again if it was unset, when destroyed.
#include <cstdlib>
#include <optional>
#include <string>

namespace test {

class SavedVariable {
public:
    explicit SavedVariable(std::string name) : name_(std::move(name)) {
        if (const char* value = std::getenv(name_.c_str())) value_ = value;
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
