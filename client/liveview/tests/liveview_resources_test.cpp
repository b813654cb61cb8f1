// Every resource of the live view's script loads as the program will load it.
#include <gtest/gtest.h>

#include "px_ui_testing/resource_check.h"
#include "win_display.h"

namespace {

TEST(LiveviewResources, EveryResourceLoads) {
    ASSERT_TRUE(px::win::SelectDisplayBackend("headless"));
    EXPECT_EQ(px::ui_testing::CheckProgramResources(), std::vector<std::string>());
}

}  // namespace
