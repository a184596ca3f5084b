#pragma once
// A fresh machine, fake host and platform runtime per test, with drive C:
// mapped to an empty temporary folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "machine/machine.h"
#include "platform/runtime.h"
#include "support/fake_host.h"

namespace test {

class PlatformTest : public ::testing::Test {
protected:
    PlatformTest();
    ~PlatformTest() override;

    // Writes a file below the drive folder (relative host path, '/' separated).
    void writeFile(const std::string& relativePath, const std::string& content);
    std::string readFile(const std::string& relativePath) const;
    std::filesystem::path drivePath() const { return driveFolder_; }

    machine::Machine machine;
    FakeHost host;
    std::unique_ptr<platform::Runtime> runtime;

private:
    std::filesystem::path driveFolder_;
};

// Runs `body` and returns the failure it raised, or nullopt.
template <typename Body>
std::optional<Failure> failureOf(Body&& body) {
    try {
        body();
    } catch (const FatalFailure& f) {
        return f.failure;
    }
    return std::nullopt;
}

// The whole failure `body` raised, or one of Failure::IllegalFunctionCall
// with `where` "none raised" when it raised none.
template <typename Body>
FatalFailure fatalFailureOf(Body&& body) {
    try {
        body();
    } catch (const FatalFailure& f) {
        return f;
    }
    return FatalFailure{Failure::IllegalFunctionCall, "none raised"};
}

}  // namespace test
