// pallox-cli view and wall against camsim behind p2pd on loopback, on the headless display
// backend: what the windows show is read back through FFmpeg, down to the frame number and
// picture size that camsim burns into its pictures.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "picture_check.h"
#include "run_command.h"
#include "simulated_cameras.h"
#include "wave_file.h"

namespace {

namespace fs = std::filesystem;

class PalloxCliView : public CameraTest {
protected:
    static void SetUpTestSuite() {
        StartCameras({"--did", "CLIV-000001-CAM", "--count", "2", "--size", "320x180", "--fps", "10",
                      "--audio", "alaw"});
    }
};

// The "window X Y W H" line's width and height.
std::string WindowSize(const std::string& output) {
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string word;
        int x, y, width, height;
        if (words >> word >> x >> y >> width >> height && word == "window")
            return std::to_string(width) + "x" + std::to_string(height);
    }
    return "";
}

// The loudest sample of a WAV file; 0 when there is none.
int Peak(const fs::path& wave) {
    std::ifstream in(wave, std::ios::binary);
    const std::vector<uint8_t> image{std::istreambuf_iterator<char>(in), {}};
    const auto parsed = px::media::ParseWave(image.data(), image.size());
    if (!parsed || parsed->format.bitsPerSample != 16) return 0;
    int peak = 0;
    for (size_t i = 0; i + 1 < parsed->bytes; i += 2)
        peak = std::max(peak, std::abs(int(int16_t(parsed->samples[i] | parsed->samples[i + 1] << 8))));
    return peak;
}

TEST_F(PalloxCliView, ViewFitsItsWindowToThePictureAndShowsIt) {
    struct Case {
        const char* options;
        int width, height;
        bool sound;
    };
    for (const Case c : {Case{"--audio", 320, 180, true}, Case{"--stream sub", 160, 90, false}}) {
        SCOPED_TRACE(c.options);
        const std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
        const fs::path wave = folder_ / "sound.wav", png = folder_ / "view.png";
        const CliRun view = Cli("view CLIV-000001-CAM admin admin " + std::string(c.options) +
                                    " --frames 15 --save " + png.string(),
                                wave);
        EXPECT_EQ(view.status, 0) << view.output;
        EXPECT_NE(view.output.find("state 0 streaming"), std::string::npos) << view.output;
        EXPECT_EQ(WindowSize(view.output), size) << view.output;

        // The saved window is the picture at its own size: camsim's lines read back.
        auto luma = LumaOf("-i " + png.string(), c.width, c.height);
        ASSERT_TRUE(luma) << "the saved window is not " << size;
        EXPECT_EQ(OverlayLine(*luma, c.width, c.height, camsim::kOverlayLineSize, int(size.size())), size);
        EXPECT_EQ(OverlayLine(*luma, c.width, c.height, camsim::kOverlayLineFrame, 6).size(), 6u);

        // The camera's tone on the speakers only when asked for.
        if (c.sound)
            EXPECT_GT(Peak(wave), 1000);
        else
            EXPECT_EQ(Peak(wave), 0);
        fs::remove(wave);
        fs::remove(png);
    }
}

TEST_F(PalloxCliView, WallShowsEveryCameraInItsTile) {
    const fs::path png = folder_ / "wall.png";
    const CliRun wall = Cli("wall 2 --first CLIV-000001-CAM --frames 5 --save " + png.string());
    EXPECT_EQ(wall.status, 0) << wall.output;
    for (const char* line : {"CLIV-000001-CAM state 0 streaming", "CLIV-000002-CAM state 0 streaming"})
        EXPECT_NE(wall.output.find(line), std::string::npos) << line << "\n" << wall.output;
    EXPECT_EQ(WindowSize(wall.output), "1280x720");

    // Two tiles side by side, each the whole picture of its camera scaled to the tile.
    for (const char* tile : {"638:718:1:1", "638:718:641:1"}) {
        SCOPED_TRACE(tile);
        auto luma = LumaOf("-i " + png.string(), 320, 180, std::string("crop=") + tile + ",scale=320:180");
        ASSERT_TRUE(luma);
        EXPECT_EQ(OverlayLine(*luma, 320, 180, camsim::kOverlayLineSize, 7), "320x180");
    }
}

// A run bounded by --frames that cannot complete ends with what happened: at once for a
// refusal, after 30 s for a camera that sends no picture (here: one that is not there).
TEST_F(PalloxCliView, BoundedRunEndsWhenNoPictureCanCome) {
    struct Case {
        const char* arguments;
        const char* said;
    } cases[] = {
        {"view CLIV-000001-CAM admin wrong --frames 5",
         "pallox-cli: CLIV-000001-CAM: the camera refused the stream"},
        {"wall 2 --first CLIV-000001-CAM --password wrong --frames 5", "-CAM: the camera refused the stream"},
        {"view CLIV-000009-CAM admin admin --frames 5",
         "pallox-cli: CLIV-000009-CAM: no picture within 30 s"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const CliRun run = Cli(c.arguments);
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_NE(run.output.find(c.said), std::string::npos) << run.output;
    }
}

TEST(PalloxCliViewArguments, RefusesBadOnes) {
    ASSERT_NE(std::getenv("PX_PROGRAM_DIR"), nullptr);
    for (const char* arguments : {"wall 0", "wall 65", "wall 2 --stream side", "wall 2 --save w.png",
                                  "view CLIV-000001-CAM admin", "view A B C --volume 3"}) {
        SCOPED_TRACE(arguments);
        const CliRun run = RunCli("PX_DISPLAY=headless", arguments);
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_EQ(run.output.rfind("pallox-cli: ", 0), 0u) << run.output;
    }
}

}  // namespace
