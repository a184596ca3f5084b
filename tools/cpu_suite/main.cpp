// cpu-suite DIR...: runs every recorded test of every form in each folder
// whose status says a real-mode 286 runs it; prints a line for each form
// with failures, then the totals. Exits 0 only when nothing failed.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "recorded_test.h"
#include "test_run.h"

namespace {
namespace fs = std::filesystem;
using namespace cpu_suite;

struct Totals {
    long passed = 0;
    long failed = 0;
};

bool runnable(const std::string& status) {
    return status == "normal" || status == "alias" || status == "undefined" || status == "undocumented" ||
           status == "fpu";
}

std::vector<fs::path> formFiles(const fs::path& folder) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.size() > 8 && name.ends_with(".json.gz")) files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// One form's file: its tests run, its failures said in one line.
bool runForm(TestBench& bench, const fs::path& file, const Form& form, Totals& totals) {
    std::string error;
    const auto tests = readTests(file, error);
    if (!tests) {
        std::printf("%s: %s\n", form.name.c_str(), error.c_str());
        return false;
    }
    long failed = 0;
    std::string first;
    for (const auto& test : *tests) {
        const std::string difference = bench.run(test, form.flagsMask);
        if (difference.empty()) continue;
        if (failed++ == 0) first = "\"" + test.name + "\" " + test.hash + ": " + difference;
    }
    totals.passed += static_cast<long>(tests->size()) - failed;
    totals.failed += failed;
    if (failed > 0) std::printf("%s: %ld of %zu failed; first %s\n", form.name.c_str(), failed, tests->size(), first.c_str());
    return true;
}

bool runFolder(TestBench& bench, const fs::path& folder, Totals& totals) {
    std::string error;
    const auto forms = readMetadata(folder / "metadata.json", error);
    if (!forms) {
        std::printf("%s\n", error.c_str());
        return false;
    }
    bool ok = true;
    for (const auto& file : formFiles(folder)) {
        const std::string name = file.filename().string();
        const auto form = forms->find(name.substr(0, name.size() - 8));
        if (form == forms->end() || !runnable(form->second.status)) continue;
        ok = runForm(bench, file, form->second, totals) && ok;
    }
    return ok;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: cpu-suite DIR...\n");
        return 2;
    }
    TestBench bench;
    Totals totals;
    bool ok = true;
    for (int i = 1; i < argc; ++i) {
        std::error_code ec;
        if (!fs::is_directory(argv[i], ec)) {
            std::printf("%s: not a folder\n", argv[i]);
            ok = false;
            continue;
        }
        ok = runFolder(bench, argv[i], totals) && ok;
    }
    std::printf("%ld passed, %ld failed\n", totals.passed, totals.failed);
    return ok && totals.failed == 0 ? 0 : 1;
}
