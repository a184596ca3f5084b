#pragma once
// The DOS environment of the emulated PC: the host environment as it was
// when the machine started, with defaults for what a DOS PC would have
// (COMSPEC, BLASTER); a variable set on the host wins. The platform reads
// variables only here, and the programs it starts get these. Internal to
// platform/.
#include <map>
#include <optional>
#include <string>

namespace platform {

class DosEnvironment {
public:
    DosEnvironment() = default;
    DosEnvironment(std::map<std::string, std::string> host, const std::map<std::string, std::string>& defaults);

    // The value, "" for a variable that is not set.
    std::string value(const std::string& name) const;
    // As a DOS SET command: the variable takes the value, or goes for nullopt.
    void set(const std::string& name, const std::optional<std::string>& value);
    const std::map<std::string, std::string>& variables() const { return variables_; }

private:
    std::map<std::string, std::string> variables_;
};

}  // namespace platform
