// The folder of the running program: the test binary's own.
#include "dos/program_folder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(ProgramFolder, IsTheFolderHoldingTheExecutable) {
    const std::filesystem::path folder = dos::programFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_TRUE(std::filesystem::equivalent(folder, TESSARIN_BUILD_DIR "/tests"));
}

}  // namespace
