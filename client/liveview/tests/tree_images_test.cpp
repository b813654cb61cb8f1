/*
 * Runs TreeStateImage over a table of playing flag, view code and connection state, and compares
 * the result with the image index in the same row. A failing row prints its three inputs, which is
 * enough to find it in the table.
 */
#include "tree_images.h"

#include <gtest/gtest.h>

namespace liveview {
namespace {

TEST(TreeImages, StateImageByViewCodeAndConnection) {
    struct Case {
        bool playing;
        int code;
        ConnectState state;
        int image;
    };
    const Case cases[] = {
        {true, 9, kLoginFailed, 4},   {true, 0, kConnecting, 4},  {false, 7, kConnecting, 8},
        {false, 8, kOnline, 9},       {false, 9, kOnline, 10},    {false, 2, kOnline, 8},
        {false, 4, kLoginFailed, 10}, {false, 2, kConnecting, 9}, {false, 4, kConnectNotReported, 9},
        {false, 0, kOnline, 2},       {false, 5, kOnline, 2},     {false, -1, kOnline, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TreeStateImage(c.playing, c.code, c.state), c.image)
            << c.playing << " " << c.code << " " << c.state;
}

}  // namespace
}  // namespace liveview
