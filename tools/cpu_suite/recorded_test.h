#pragma once
// Reading the recorded processor tests: a form's gzipped JSON file and the
// folder's metadata.json.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace cpu_suite {

struct MachineState {
    // By the names the files use: ax, bx, ..., ip, flags.
    std::map<std::string, std::uint16_t> regs;
    std::vector<std::pair<std::uint32_t, std::uint8_t>> ram;
};

struct RecordedTest {
    std::string name;
    std::string hash;
    MachineState initial;
    MachineState final;
};

struct Form {
    std::string name;            // the file's name without .json.gz: "F7.6"
    std::string status;          // normal, alias, undefined, undocumented, fpu, ...
    std::uint16_t flagsMask = 0xFFFF;
};

// The forms of metadata.json by name ("80.3", or "89" for a form without a
// reg field); nullopt and `error` set when the file cannot be read.
std::optional<std::map<std::string, Form>> readMetadata(const std::filesystem::path& file, std::string& error);

// Every test of one form's file; nullopt and `error` set when it cannot be read.
std::optional<std::vector<RecordedTest>> readTests(const std::filesystem::path& file, std::string& error);

}  // namespace cpu_suite
