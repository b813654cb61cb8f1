#include <gtest/gtest.h>
TEST(BrindleApp, Placeholder) {}
