// pallox-cli view on a real display (Xvfb in CI): the screen, captured with FFmpeg's X11 grabber
// where the program says its pictures are, shows the camera's picture at the picture's size, and
// two captures at two moments show two different pictures of the moving stream.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <string>

#include "picture_check.h"
#include "simulated_cameras.h"

namespace {

using camsim::testing::ChildProcess;

TEST(PalloxCliViewGui, ScreenShowsTheCamerasMovingPictureAtItsSize) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no display (run under xvfb-run)";
    ASSERT_NE(std::getenv("PX_PROGRAM_DIR"), nullptr);
    SimulatedCameras cameras(
        {"--did", "CLIG-000001-CAM", "--size", "320x180", "--fps", "10", "--audio", "none"});
    ASSERT_TRUE(cameras.Ready());
    setenv("PX_P2P_INIT_STRING", cameras.Init().c_str(), 1);
    setenv("PX_AUDIO", "null", 1);
    unsetenv("PX_DISPLAY");

    ChildProcess view("pallox-cli", {"view", "CLIG-000001-CAM", "admin", "admin"});
    int x = 0, y = 0, width = 0, height = 0;
    std::string seen;
    while (auto line = view.ReadLine(60000)) {
        seen += *line + "\n";
        std::istringstream words(*line);
        std::string word;
        if (words >> word >> x >> y >> width >> height && word == "window") break;
    }
    ASSERT_EQ(width, 320) << seen;
    ASSERT_EQ(height, 180) << seen;

    // The screen at the window's pictures, until one shows a frame number and then another one.
    const std::string grab = "-f x11grab -video_size 320x180 -i " + std::string(display) + "+" +
                             std::to_string(x) + "," + std::to_string(y);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    std::string first, second, size;
    while ((first.empty() || second.empty() || second == first) &&
           std::chrono::steady_clock::now() < deadline) {
        auto luma = LumaOf(grab, 320, 180);
        ASSERT_TRUE(luma) << "no capture of the screen";
        const std::string frame = OverlayLine(*luma, 320, 180, camsim::kOverlayLineFrame, 6);
        if (frame.empty()) continue;
        (first.empty() ? first : second) = frame;
        size = OverlayLine(*luma, 320, 180, camsim::kOverlayLineSize, 7);
    }
    EXPECT_EQ(size, "320x180");
    EXPECT_FALSE(first.empty()) << "the camera's picture is not on the screen";
    EXPECT_FALSE(second.empty() || second == first) << "the picture on the screen does not move: " << first;

    ASSERT_EQ(kill(view.Pid(), SIGINT), 0);
    while (view.ReadLine(60000)) {}
    EXPECT_EQ(view.Terminate(), 0);
}

}  // namespace
