// pallox-cli snapshot against camsim behind p2pd on loopback: the JPEG decodes with FFmpeg at the
// stream's size and shows camsim's picture; each way of failing ends with its reason and no file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "picture_check.h"
#include "run_command.h"
#include "simulated_cameras.h"

namespace {

namespace fs = std::filesystem;

// One simulated camera serves the whole suite, and its single test first takes a good snapshot and
// then provokes failures against the same running camera. The good file is checked from outside,
// by codec and size and then by the text burnt into its pixels. The failure table varies one input
// at a time, so each message can be traced to one cause.
class PalloxCliSnapshot : public CameraTest {
protected:
    static void SetUpTestSuite() {
        StartCameras({"--did", "CLIS-000001-CAM", "--size", "320x180", "--fps", "10"});
    }
};

TEST_F(PalloxCliSnapshot, WritesTheFirstPictureAsJpeg) {
    // SetUp creates only the test's own folder, so the command itself has to create "shots".
    const std::string jpeg = Path("shots/first.jpg");
    const CliRun snapshot = Cli("snapshot CLIS-000001-CAM admin admin " + jpeg);
    EXPECT_EQ(snapshot.status, 0) << snapshot.output;
    const CliRun probe =
        RunCommand("ffprobe -v error -show_entries stream=codec_name,width,height -of csv=p=0 " + jpeg);
    EXPECT_EQ(probe.output, "mjpeg,320,180\n");
    auto luma = LumaOf("-i " + jpeg, 320, 180);
    ASSERT_TRUE(luma);
    EXPECT_EQ(OverlayLine(*luma, 320, 180, camsim::kOverlayLineSize, 7), "320x180");

    struct Failure {
        const char* camera;
        const char* password;
        std::string target;
        const char* message;
    };
    // The last name alone has 200 + 1 + 200 + 1 + 204 = 606 bytes, over 527 whatever the folder,
    // while each component stays under the usual 255-byte limit.
    const Failure failures[] = {
        {"CLIS-000001-CAM", "wrong", Path("refused.jpg"), "the camera refused the stream"},
        {"CLIS-000009-CAM", "admin", Path("absent.jpg"),
         "could not be opened: the device could not be reached"},
        {"CLIS-000001-CAM", "admin", folder_.string(), "cannot write a file at"},
        {"CLIS-000001-CAM", "admin", "/proc/self/none/x.jpg", "cannot create the folder of"},
        {"CLIS-000001-CAM", "admin",
         Path(std::string(200, 'x') + "/" + std::string(200, 'y') + "/" + std::string(200, 'z') + ".jpg"),
         "the path is longer than 527 bytes"},
    };
    for (const Failure& f : failures) {
        SCOPED_TRACE(f.message);
        const CliRun failed =
            Cli(std::string("snapshot ") + f.camera + " admin " + f.password + " " + f.target);
        EXPECT_EQ(failed.status, 1) << failed.output;
        EXPECT_NE(failed.output.find(f.message), std::string::npos) << failed.output;
        // The folder used as a target does exist, so a plain existence check would fail here.
        EXPECT_FALSE(fs::is_regular_file(f.target));
    }
}

}  // namespace
