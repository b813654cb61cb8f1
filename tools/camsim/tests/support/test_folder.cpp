/*
 * Builds the folder path from the temporary directory, area, process id and test name, so it needs
 * a running test.
 */
#include "support/test_folder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

namespace camsim::testing {

std::string FreshTestFolder(const std::string& area) {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const auto folder = std::filesystem::path(::testing::TempDir()) /
                        (area + "-" + std::to_string(::getpid())) / test->name();
    // Clears what an earlier call in this test left behind.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder.string();
}

}  // namespace camsim::testing
