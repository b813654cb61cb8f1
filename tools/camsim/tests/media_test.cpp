// The encoded loops: GOP-aligned access units in the camera's form, pictures that decode at
// the requested size with the frame counter readable, sound frames of the right size, one
// encode per format, pictures taken from a file, and recordings that read back.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "camsim/annexb.h"
#include "camsim/media.h"
#include "camsim/sdclip.h"
#include "support/decoder.h"
#include "support/test_folder.h"

namespace camsim {
namespace {

// Every start code is a 4-byte one.
bool OnlyLongStartCodes(const std::vector<uint8_t>& data) {
    // Adding to i rather than subtracting from size() keeps the bound right for data shorter than
    // three bytes, where the unsigned difference would wrap around.
    for (size_t i = 0; i + 3 <= data.size(); ++i) {
        // Looks for 00 00 01 with no zero before it: 00 00 00 01 passes, while the short form
        // fails in the middle of the data as well as at its start.
        if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1 && (i == 0 || data[i - 1] != 0)) {
            return false;
        }
    }
    return true;
}

// Pads to six digits, so 7 becomes "000007". The min keeps the unsigned subtraction from wrapping
// for numbers with more than six digits, which are returned unpadded.
std::string FrameNumber(size_t n) {
    std::string text = std::to_string(n);
    return std::string(6 - std::min<size_t>(6, text.size()), '0') + text;
}

class CamsimVideoLoop : public ::testing::TestWithParam<VideoCodec> {};

TEST_P(CamsimVideoLoop, IsGopAlignedAndDecodesInOrder) {
    // Twenty pictures at 10 per second make two groups, with key frames at 0 and 10. The small
    // size keeps the encoding short.
    const VideoFormat format{GetParam(), 160, 96, 10};
    const VideoLoop loop = EncodeVideoLoop(format, 20, "");
    ASSERT_EQ(loop.units.size(), 20u);
    // A key unit must open with its parameter sets, so that a viewer can begin decoding there
    // without having seen anything earlier.
    const int firstType = GetParam() == VideoCodec::kHevc ? 32 : 7;  // VPS / SPS
    // One decoder serves the whole loop, because the pictures between key frames build on those
    // before them.
    testing::VideoDecoder decoder(GetParam());
    for (size_t n = 0; n < loop.units.size(); ++n) {
        const auto& unit = loop.units[n];
        EXPECT_EQ(unit.key, n % 10 == 0) << n;
        EXPECT_TRUE(OnlyLongStartCodes(unit.data)) << n;
        // The OR is zero only if all three bytes are. Together with the check above, this means
        // that the unit begins with a long start code.
        ASSERT_EQ(unit.data[0] | unit.data[1] | unit.data[2], 0);
        const auto nals = SplitNalUnits(unit.data);
        ASSERT_FALSE(nals.empty());
        if (unit.key) {
            EXPECT_EQ(NalType(GetParam(), nals.front()), firstType) << n;
        }
        const auto picture = decoder.Decode(unit.data);
        // Each unit must give its picture at once; an encoder that held back or reordered pictures
        // would fail here.
        ASSERT_TRUE(picture) << n;
        EXPECT_EQ(picture->width, 160);
        EXPECT_EQ(picture->height, 96);
        EXPECT_EQ(picture->frame_number, FrameNumber(n));
    }
    // The loop starts again on its key frame.
    EXPECT_EQ(decoder.Decode(loop.units[0].data)->frame_number, "000000");
}

INSTANTIATE_TEST_SUITE_P(Codecs, CamsimVideoLoop, ::testing::Values(VideoCodec::kH264, VideoCodec::kHevc));

struct AudioCase {
    AudioCodec codec;
    size_t frame_bytes;  // with the prefix; 0: varies
    int samples;
    uint8_t prefix;
};

TEST(CamsimAudioLoop, FramesCarryThePrefixAndDecode) {
    // For the first two codecs a frame is 160 samples of one byte each plus the prefix of 4, which
    // makes 164. AAC frames vary in size, so 0 turns that check off.
    const AudioCase cases[] = {{AudioCodec::kAlaw, 164, 160, 0xD5},
                               {AudioCodec::kUlaw, 164, 160, 0xFF},
                               {AudioCodec::kAac, 0, 1024, 0x00}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(CommandLineName(c.codec)));
        const AudioLoop loop = EncodeAudioLoop(c.codec, 2);
        EXPECT_EQ(loop.samples_per_frame, c.samples);
        // Two seconds must be covered at least; for AAC at 16000 samples per second, 32000 / 1024
        // gives 31 frames.
        EXPECT_GE(loop.frames.size(), static_cast<size_t>(2 * loop.sample_rate / c.samples));
        double loudest = 0;
        for (const auto& frame : loop.frames) {
            if (c.frame_bytes != 0) {
                EXPECT_EQ(frame.size(), c.frame_bytes);
            }
            // Guards the iterators below, which would run past the end of a shorter frame.
            ASSERT_GT(frame.size(), static_cast<size_t>(kAudioPrefixSize));
            EXPECT_EQ(std::vector<uint8_t>(frame.begin(), frame.begin() + kAudioPrefixSize),
                      std::vector<uint8_t>(kAudioPrefixSize, c.prefix));
        }
        // Decode the first frames: the right sample count, and sound rather than silence.
        for (size_t i = 0; i < 8; ++i) {
            double rms = 0;
            EXPECT_EQ(testing::DecodeAudioSamples(
                          c.codec, {loop.frames[i].begin() + kAudioPrefixSize, loop.frames[i].end()}, &rms),
                      c.samples);
            // Keeps the loudest of the eight frames, since a single one may be quiet without the
            // loop being silent.
            loudest = std::max(loudest, rms);
        }
        EXPECT_GT(loudest, 0.01);
    }
    EXPECT_TRUE(EncodeAudioLoop(AudioCodec::kNone, 2).frames.empty());
}

TEST(CamsimMediaLibrary, EncodesEachFormatOnce) {
    MediaLibrary library({1, ""});
    const VideoFormat format{VideoCodec::kH264, 160, 96, 10};
    std::shared_ptr<const VideoLoop> seen[4];
    {
        // The jthreads join when the vector goes out of scope, so all four results are written
        // before they are compared. Each thread writes only its own element of seen.
        std::vector<std::jthread> cameras;
        for (auto& loop : seen) cameras.emplace_back([&] { loop = library.Video(format); });
    }
    // Compares the pointers: the callers must share one loop, not hold equal copies.
    for (const auto& loop : seen) EXPECT_EQ(loop, seen[0]);
    EXPECT_EQ(seen[0]->units.size(), 10u);
    EXPECT_NE(library.Video({VideoCodec::kH264, 320, 180, 10}), seen[0]);
    EXPECT_EQ(library.Audio(AudioCodec::kAlaw), library.Audio(AudioCodec::kAlaw));
    // A failure is reported to every caller.
    EXPECT_THROW(MediaLibrary({1, "/nonexistent/input.mp4"}).Video(format), std::runtime_error);
}

TEST(CamsimRecording, WrittenClipReadsBack) {
    const std::string folder = testing::FreshTestFolder("camsim-media");
    const VideoLoop video = EncodeVideoLoop({VideoCodec::kHevc, 160, 96, 10}, 10, "");
    const AudioLoop audio = EncodeAudioLoop(AudioCodec::kAac, 1);
    // The video loop lasts one second and the clip three, so the writer has to repeat it. The name
    // holds the start, the length 3 and the 1 passed after it.
    const std::string name = WriteSdClip(folder, {2024, 1, 5, 10, 0, 0}, 3, 1, video, audio);
    EXPECT_EQ(name, "20240105_100000_3_1_n.avi");

    ClipReader reader(folder + "/" + name);
    EXPECT_EQ(reader.ClipVideoCodec(), VideoCodec::kHevc);
    EXPECT_EQ(reader.ClipAudioCodec(), AudioCodec::kAac);
    int pictures = 0, sounds = 0;
    int64_t lastMs = -1;
    while (auto packet = reader.Next()) {
        if (packet->video) {
            EXPECT_EQ(packet->key, pictures % 10 == 0);
            // Byte for byte the unit that was written, so storing it in the file must not alter
            // it.
            EXPECT_EQ(packet->data, video.units[pictures % 10].data);
            EXPECT_EQ(packet->ms, pictures * 100);
            ++pictures;
        } else {
            EXPECT_EQ(packet->data, audio.frames[sounds % audio.frames.size()]);  // prefix restored
            ++sounds;
        }
        // Picture and sound are interleaved, so a packet may lie up to 100 ms before the previous
        // one, but no more.
        EXPECT_GE(packet->ms + 100, lastMs);
        lastMs = packet->ms;
    }
    EXPECT_EQ(pictures, 30);
    // 48000 samples hold 46 whole AAC frames of 1024; the integer division drops the remainder.
    EXPECT_EQ(sounds, 3 * 16000 / 1024);

    // The target lies between the key frames at 1000 and 2000 ms. The reader must go back to the
    // earlier one, since decoding cannot start in between.
    reader.Seek(1500);
    auto packet = reader.Next();
    while (packet && !packet->video) packet = reader.Next();
    ASSERT_TRUE(packet);
    EXPECT_TRUE(packet->key);
    EXPECT_EQ(packet->ms, 1000);
}

TEST(CamsimInputFile, PicturesComeFromTheFileAtTheStreamSize) {
    const std::string folder = testing::FreshTestFolder("camsim-media");
    // A clip made here serves as the input file, which spares the test a stored sample.
    const VideoLoop source = EncodeVideoLoop({VideoCodec::kH264, 320, 180, 5}, 5, "");
    const std::string name = WriteSdClip(folder, {2024, 1, 5, 10, 0, 0}, 1, 0, source, {});
    // Four seconds at 10 fps from a one-second file at 5 fps: repeated and resampled.
    const VideoLoop loop = EncodeVideoLoop({VideoCodec::kH264, 160, 96, 10}, 40, folder + "/" + name);
    ASSERT_EQ(loop.units.size(), 40u);
    testing::VideoDecoder decoder(VideoCodec::kH264);
    for (size_t n = 0; n < loop.units.size(); ++n) {
        const auto picture = decoder.Decode(loop.units[n].data);
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->width, 160);
        // The number counts the pictures of the new loop from 0 to 39 and does not start over when
        // the five pictures of the file repeat.
        EXPECT_EQ(picture->frame_number, FrameNumber(n));
    }
    EXPECT_THROW(ClipReader(folder + "/missing.avi"), std::runtime_error);
}

}  // namespace
}  // namespace camsim
