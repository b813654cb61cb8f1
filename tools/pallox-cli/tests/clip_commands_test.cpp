// pallox-cli export and jpeg, run as a program on files made here and read back with ffprobe.
#include <gtest/gtest.h>

#include "camsim/media.h"
#include "damage_cases.h"
#include "record_writer.h"
#include "run_command.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Passes no environment assignments, so the program inherits the test process's own environment.
// The output holds stdout and stderr merged, and a status of -1 means the command did not exit
// normally.
CliRun Cli(const std::string& arguments) { return RunCli("", arguments); }

// "codec width height frames" of the first video stream.
std::string ProbeVideo(const fs::path& file) {
    // ffprobe fills nb_read_frames only with -count_frames, which reads the whole stream; the
    // number is thus what can be read, not what the container's header claims. If ffprobe fails,
    // its error text becomes the result and shows up in the failed comparison.
    CliRun run = RunCommand(
        "ffprobe -v error -count_frames -select_streams v:0 -show_entries "
        "stream=codec_name,width,height,nb_read_frames -of csv=p=0 '" +
        file.string() + "'");
    std::string text = run.output;
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

// The process id in the folder name keeps test processes that run at the same time apart, and
// SetUp clears what an earlier process with the same id may have left.
class PalloxCliClip : public ::testing::Test {
protected:
    void SetUp() override {
        // RunCli puts this variable into a string without a null check. A fatal failure in SetUp
        // makes gtest skip the test body, so no test gets that far without it.
        ASSERT_NE(std::getenv("PX_PROGRAM_DIR"), nullptr);
        folder_ = fs::temp_directory_path() / ("pallox_cli_clip_" + std::to_string(getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }
    fs::path folder_;
};

TEST_F(PalloxCliClip, ExportsARecordFileToAviAndRawH264) {
    camsim::VideoFormat format;
    format.width = 160;
    format.height = 96;
    format.fps = 10;
    camsim::VideoLoop video = camsim::EncodeVideoLoop(format, 30, "");
    const fs::path source = folder_ / "a.h265";
    {
        // The block ends the writer's life before the program opens the same file.
        pallox::record::RecordWriter writer(px::CurrentClock());
        ASSERT_TRUE(writer.Open(source.string()));
        // The third, fourth and last values repeat the width, height and frame rate of the encoded
        // video and have to change together with them.
        writer.WriteHeader({96, 0, 160, 96, 0, 10});
        for (size_t i = 0; i < video.units.size(); ++i) {
            pallox::record::FrameHeader h;
            h.length = static_cast<uint32_t>(video.units[i].data.size());
            h.kind = video.units[i].key ? 7 : 1;
            // Ten frames a second lie 100 ms apart, so the 30 frames run from 0 to 2900.
            h.timestamp = static_cast<uint32_t>(i * 100);
            ASSERT_TRUE(writer.WriteFrame(h, video.units[i].data.data()));
        }
        ASSERT_EQ(writer.Close(), pallox::record::RecordWriter::CloseResult::kClosed);
    }
    // Nothing here creates the folder "out"; the export has to make it for the probe below to find
    // a file.
    CliRun avi = Cli("export " + source.string() + " " + (folder_ / "out" / "a.avi").string());
    EXPECT_EQ(avi.status, 0) << avi.output;
    EXPECT_NE(avi.output.find("%\n"), std::string::npos) << "progress on stderr: " << avi.output;
    EXPECT_EQ(ProbeVideo(folder_ / "out" / "a.avi"), "h264,160,96,30");

    CliRun raw =
        Cli("export " + source.string() + " " + (folder_ / "a.h264").string() + " --mode h264 --start 1");
    EXPECT_EQ(raw.status, 0) << raw.output;
    EXPECT_EQ(ProbeVideo(folder_ / "a.h264"), "h264,160,96,10");

    CliRun missing = Cli("export " + (folder_ / "none.h265").string() + " " + (folder_ / "b.avi").string());
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.output.find("cannot be opened"), std::string::npos) << missing.output;
    EXPECT_EQ(Cli("export " + source.string() + " x.avi --mode mp4").status, 1);
}

// What info and export say of a damaged file: the frames read as the player and the library's
// export read them, where the index came from, and the damage passed over; export still succeeds.
TEST_F(PalloxCliClip, InfoAndExportTellTheDamagePassedOver) {
    using pallox::samples::DamagedFile;
    const fs::path source = folder_ / "damaged.h265";
    // Builds the exact text expected for a list of gaps. Gaps 100-150 and 300-310 give "damage: 60
    // bytes skipped in 2 places", then "  at 100: 50 bytes" and "  at 300: 10 bytes", each on its
    // own line.
    auto report = [](const std::vector<pallox::record::Gap>& skipped) {
        if (skipped.empty()) return std::string("damage: none\n");
        int64_t bytes = 0;
        std::string places;
        for (const auto& gap : skipped) {
            bytes += gap.to - gap.from;
            places +=
                "  at " + std::to_string(gap.from) + ": " + std::to_string(gap.to - gap.from) + " bytes\n";
        }
        return "damage: " + std::to_string(bytes) + " bytes skipped in " + std::to_string(skipped.size()) +
               (skipped.size() == 1 ? " place\n" : " places\n") + places;
    };
    for (const pallox::samples::DamageCase& c : pallox::samples::DamageCases()) {
        if (c.container != pallox::samples::Container::kRecord) continue;
        SCOPED_TRACE(c.name);
        const DamagedFile damaged = pallox::samples::WriteDamaged(source.string(), c);
        // A kept picture counts as key when its number is a multiple of the key interval: with an
        // interval of 10, kept pictures 0, 1, 10 and 11 hold two keys.
        const size_t keys = size_t(std::count_if(damaged.keptPictures.begin(), damaged.keptPictures.end(),
                                                 [&](int k) { return k % damaged.sample.keyInterval == 0; }));
        std::vector<pallox::record::Gap> skipped = damaged.skipped;
        const int64_t size = int64_t(fs::file_size(source));
        // When the index is rebuilt by scanning, info also counts the bytes from the end of the
        // frames to the end of the file as skipped. Export is checked below against
        // damaged.skipped, without this extra gap.
        if (!damaged.indexFromTail && damaged.framesEnd < size) skipped.push_back({damaged.framesEnd, size});

        CliRun info = Cli("info " + source.string());
        EXPECT_EQ(info.status, 0) << info.output;
        for (const std::string& line :
             {"video frames " + std::to_string(damaged.keptPictures.size()) + " (key " +
                  std::to_string(keys) + ")",
              "audio frames " + std::to_string(damaged.keptSounds.size()),
              std::string(damaged.indexFromTail ? "index from the file" : "index rebuilt by scanning"),
              report(skipped)})
            EXPECT_NE(info.output.find(line), std::string::npos) << line << " in\n" << info.output;

        CliRun exported = Cli("export " + source.string() + " " + (folder_ / "out.avi").string());
        EXPECT_EQ(exported.status, 0) << exported.output;
        // An undamaged export must not mention damage at all, whereas info prints "damage: none".
        if (damaged.skipped.empty())
            EXPECT_EQ(exported.output.find("damage"), std::string::npos) << exported.output;
        else
            EXPECT_NE(exported.output.find("done\n" + report(damaged.skipped)), std::string::npos)
                << exported.output;
    }
}

TEST_F(PalloxCliClip, EncodesAnI420PictureToJpeg) {
    const int width = 33, height = 17;
    // Odd sizes round the chroma planes up: 33x17 luma is 561 bytes and each chroma plane is 17x9,
    // 153 bytes, 867 in all.
    std::vector<char> picture(width * height + 2 * 17 * 9);
    for (size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<char>(i * 7);
    const fs::path yuv = folder_ / "in.yuv";
    // The temporary stream is closed at the end of the statement, so the bytes are on file before
    // the program starts.
    std::ofstream(yuv, std::ios::binary).write(picture.data(), static_cast<std::streamsize>(picture.size()));
    CliRun jpeg = Cli("jpeg " + yuv.string() + " 33 17 " + (folder_ / "out.jpg").string());
    EXPECT_EQ(jpeg.status, 0) << jpeg.output;
    EXPECT_EQ(ProbeVideo(folder_ / "out.jpg"), "mjpeg,33,17,1");
    // One byte short of a picture of that size.
    CliRun shortInput = Cli("jpeg " + yuv.string() + " 33 18 " + (folder_ / "short.jpg").string());
    EXPECT_EQ(shortInput.status, 1);
    // A refused picture must not leave an output file behind.
    EXPECT_FALSE(fs::exists(folder_ / "short.jpg"));

    // Raw pictures are taken as video range: its black and white are 0 and 255 in the file.
    for (const auto& [level, stored] : {std::pair{16, 0}, std::pair{235, 255}}) {
        // Chroma 128 is neutral, so the picture is plain grey and only the luma level set next
        // differs between the two runs.
        std::vector<char> uniform(16 * 16 + 2 * 8 * 8, static_cast<char>(128));
        std::fill_n(uniform.begin(), 16 * 16, static_cast<char>(level));
        std::ofstream(yuv, std::ios::binary)
            .write(uniform.data(), static_cast<std::streamsize>(uniform.size()));
        const fs::path out = folder_ / ("level" + std::to_string(level) + ".jpg");
        ASSERT_EQ(Cli("jpeg " + yuv.string() + " 16 16 " + out.string()).status, 0);
        // yuvj420p is full range, so FFmpeg hands over the stored luma unscaled; head keeps the
        // first pixel and od prints it as a decimal number. Stretching video range maps 16 to 0
        // and 235 to (235 - 16) * 255 / 219 = 255.
        const CliRun luma = RunCommand("ffmpeg -v error -i '" + out.string() +
                                       "' -f rawvideo -pix_fmt yuvj420p - | head -c 1 | od -An -tu1");
        EXPECT_EQ(std::stoi(luma.output), stored) << "video level " << level;
    }
}

}  // namespace
