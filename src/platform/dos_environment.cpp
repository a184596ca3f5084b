/*
 * Holds the variables in one map: filled from the host first, topped up with defaults, then read
 * and changed by name.
 */
#include "platform/dos_environment.h"

#include <utility>

namespace platform {

DosEnvironment::DosEnvironment(std::map<std::string, std::string> host,
                               const std::map<std::string, std::string>& defaults)
    : variables_(std::move(host)) {
    // emplace leaves a name that is already there alone, so a host value wins, even an empty one.
    for (const auto& [name, value] : defaults) variables_.emplace(name, value);
}

std::string DosEnvironment::value(const std::string& name) const {
    const auto found = variables_.find(name);
    return found == variables_.end() ? std::string() : found->second;
}

void DosEnvironment::set(const std::string& name, const std::optional<std::string>& value) {
    if (value) variables_[name] = *value;
    else variables_.erase(name);
}

}  // namespace platform
