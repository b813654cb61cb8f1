// pallox-cli record and info against the camsim program behind p2pd on loopback, and the
// recording exported to AVI.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>

#include "run_command.h"
#include "simulated_cameras.h"
#include "support/child_process.h"
#include "support/test_folder.h"

namespace {

using camsim::testing::ChildProcess;
namespace fs = std::filesystem;

TEST(PalloxCliStreams, RecordsALiveStreamAndReadsTheFileBack) {
    ASSERT_NE(std::getenv("PX_PROGRAM_DIR"), nullptr);
    const fs::path folder = camsim::testing::FreshTestFolder("pallox_cli_streams");

    ChildProcess p2pd("p2pd", {"--port", "0", "-q"});
    const auto service = p2pd.ReadLine(10000);
    ASSERT_TRUE(service && service->find(" init ") != std::string::npos);
    const std::string init = service->substr(service->find(" init ") + 6);
    ChildProcess camsim("camsim", {"--p2pd", init, "--did", "CLIT-000001-CAM", "--size", "320x180", "--fps",
                                   "10", "--audio", "alaw"});
    const auto ready = camsim.ReadLine(120000);
    ASSERT_TRUE(ready && ready->find("ready") != std::string::npos);
    const std::string environment = "PX_P2P_INIT_STRING=" + init;
    const std::string path = (folder / "live.h265").string();

    CliRun record =
        RunCli(environment, "record CLIT-000001-CAM admin admin 2 " + path + " --stream sub --alarm 1");
    EXPECT_EQ(record.status, 0) << record.output;
    for (const char* line :
         {"state 0 streaming", "record 0 recording started", "record 2 alarm recording started",
          "record 5 alarm recording ended", "record 4 recording ended at its length"})
        EXPECT_NE(record.output.find(line), std::string::npos) << line << "\n" << record.output;

    CliRun info = RunCli("", "info " + path);
    EXPECT_EQ(info.status, 0) << info.output;
    for (const char* line :
         {"video codec 96", "audio codec 1", "size 160x90", "frame rate 10", "index from the file"})
        EXPECT_NE(info.output.find(line), std::string::npos) << line << "\n" << info.output;

    // The recording exports to an AVI that FFmpeg reads and decodes to its end without an error.
    const std::string avi = (folder / "live.avi").string();
    CliRun exported = RunCli("", "export " + path + " " + avi);
    EXPECT_EQ(exported.status, 0) << exported.output;
    for (auto [stream, expected] : {std::pair{"v:0", "h264,160,90"}, {"a:0", "pcm_s16le,8000"}}) {
        CliRun probe =
            RunCommand(std::string("ffprobe -v error -select_streams ") + stream +
                       " -show_entries stream=codec_name,width,height,sample_rate -of csv=p=0 '" + avi + "'");
        EXPECT_EQ(probe.output.substr(0, probe.output.find('\n')), expected) << stream;
    }
    CliRun decoded = RunCommand("ffmpeg -nostdin -v error -xerror -i '" + avi + "' -f null -");
    EXPECT_EQ(decoded.status, 0) << decoded.output;
    EXPECT_EQ(decoded.output, "");

    // A refused stream: said so, and no recording is reported as stopped that never began.
    CliRun refused =
        RunCli(environment, "record CLIT-000001-CAM admin wrong 1 " + (folder / "no.h265").string());
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.output.find("state 6 refused"), std::string::npos) << refused.output;
    EXPECT_NE(refused.output.find("the camera refused the stream"), std::string::npos) << refused.output;
    EXPECT_EQ(refused.output.find("recording stopped"), std::string::npos) << refused.output;

    // A bare file name is a file in the current folder.
    CliRun bare =
        RunCommand("cd '" + folder.string() + "' && " + environment + " " + std::getenv("PX_PROGRAM_DIR") +
                   "/pallox-cli record CLIT-000001-CAM admin admin 1 "
                   "bare.h265 2>&1");
    EXPECT_EQ(bare.status, 0) << bare.output;
    EXPECT_TRUE(fs::exists(folder / "bare.h265"));

    CliRun notRecord = RunCli("", "info " + std::string(std::getenv("PX_PROGRAM_DIR")) + "/pallox-cli");
    EXPECT_EQ(notRecord.status, 1);
    fs::remove_all(folder);
}

// The camera's second stream is HEVC: the recording is cut at the reconnection. record says so
// and fails instead of taking the cut for the end of the file's length, and the file holds the
// first stream under a header that describes it.
TEST(PalloxCliStreams, RecordTellsAFormatCutFromItsLength) {
    ASSERT_NE(std::getenv("PX_PROGRAM_DIR"), nullptr);
    const fs::path folder = camsim::testing::FreshTestFolder("pallox_cli_format_cut");
    SimulatedCameras cameras({"--did", "CLIF-000001-CAM", "--size", "320x180", "--fps", "10",
                              "--alternate-codec", "--drop-after", "2"});
    ASSERT_TRUE(cameras.Ready());
    const std::string path = (folder / "cut.h265").string();

    CliRun record = RunCli(cameras.Environment(), "record CLIF-000001-CAM admin admin 12 " + path);
    EXPECT_EQ(record.status, 1) << record.output;
    EXPECT_NE(record.output.find("record 4 recording cut: the stream's format changed"), std::string::npos)
        << record.output;
    EXPECT_NE(record.output.find(" s of 12: " + path + " holds the recording up to then"), std::string::npos)
        << record.output;
    EXPECT_EQ(record.output.find("ended at its length"), std::string::npos) << record.output;

    CliRun info = RunCli("", "info " + path);
    EXPECT_EQ(info.status, 0) << info.output;
    for (const char* line : {"video codec 96", "size 320x180", "index from the file"})
        EXPECT_NE(info.output.find(line), std::string::npos) << line << "\n" << info.output;
    fs::remove_all(folder);
}

}  // namespace
