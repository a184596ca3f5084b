#include "recorded_test.h"

#include <zlib.h>

#include <fstream>
#include <nlohmann/json.hpp>

namespace cpu_suite {

namespace {
using nlohmann::json;

std::optional<std::string> gunzip(const std::filesystem::path& file, std::string& error) {
    gzFile in = gzopen(file.c_str(), "rb");
    if (in == nullptr) {
        error = "cannot open " + file.string();
        return std::nullopt;
    }
    std::string text;
    char buffer[1 << 16];
    int got;
    while ((got = gzread(in, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(got));
    const bool failed = got < 0;
    gzclose(in);
    if (failed) {
        error = "cannot decompress " + file.string();
        return std::nullopt;
    }
    return text;
}

MachineState readState(const json& j) {
    MachineState state;
    for (const auto& [name, value] : j.at("regs").items()) state.regs[name] = value.get<std::uint16_t>();
    for (const auto& pair : j.at("ram")) state.ram.emplace_back(pair.at(0).get<std::uint32_t>(), pair.at(1).get<std::uint8_t>());
    return state;
}

Form readForm(const std::string& name, const json& entry) {
    Form form{name, entry.value("status", std::string()), 0xFFFF};
    if (entry.contains("flags-mask")) form.flagsMask = entry.at("flags-mask").get<std::uint16_t>();
    return form;
}
}  // namespace

std::optional<std::map<std::string, Form>> readMetadata(const std::filesystem::path& file, std::string& error) {
    std::ifstream in(file);
    if (!in) {
        error = "cannot open " + file.string();
        return std::nullopt;
    }
    try {
        const json metadata = json::parse(in);
        std::map<std::string, Form> forms;
        for (const auto& [opcode, entry] : metadata.at("opcodes").items()) {
            if (!entry.contains("reg")) {
                forms[opcode] = readForm(opcode, entry);
                continue;
            }
            for (const auto& [reg, sub] : entry.at("reg").items()) forms[opcode + "." + reg] = readForm(opcode + "." + reg, sub);
            // A file that holds every reg field of a group goes by reg 0.
            if (entry.at("reg").contains("0")) forms[opcode] = readForm(opcode, entry.at("reg").at("0"));
        }
        return forms;
    } catch (const json::exception& e) {
        error = file.string() + ": " + e.what();
        return std::nullopt;
    }
}

std::optional<std::vector<RecordedTest>> readTests(const std::filesystem::path& file, std::string& error) {
    const auto text = gunzip(file, error);
    if (!text) return std::nullopt;
    try {
        std::vector<RecordedTest> tests;
        for (const auto& j : json::parse(*text)) {
            tests.push_back({j.at("name").get<std::string>(), j.value("hash", std::string()), readState(j.at("initial")),
                             readState(j.at("final"))});
        }
        return tests;
    } catch (const json::exception& e) {
        error = file.string() + ": " + e.what();
        return std::nullopt;
    }
}

}  // namespace cpu_suite
