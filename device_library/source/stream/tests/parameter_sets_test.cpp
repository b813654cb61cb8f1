// Picture size and frame rate read from the key frames that the encoders of camsim produce.
#include <gtest/gtest.h>

#include "camsim/media.h"
#include "parameter_sets.h"

namespace {

struct Case {
    camsim::VideoCodec codec;
    int width, height, fps;
};

TEST(ParameterSets, SizeFromTheSequenceParameterSet) {
    const Case cases[] = {
        {camsim::VideoCodec::kH264, 640, 360, 25},
        {camsim::VideoCodec::kH264, 202, 118, 10},  // cropped: not a multiple of 16
        {camsim::VideoCodec::kHevc, 640, 360, 25},
        {camsim::VideoCodec::kHevc, 202, 118, 10},
    };
    for (const Case& c : cases) {
        camsim::VideoFormat format;
        format.codec = c.codec;
        format.width = c.width;
        format.height = c.height;
        format.fps = c.fps;
        camsim::VideoLoop loop = camsim::EncodeVideoLoop(format, 2, "");
        ASSERT_TRUE(loop.units.at(0).key);
        const bool hevc = c.codec == camsim::VideoCodec::kHevc;
        pallox::PictureFormat picture;
        ASSERT_TRUE(
            pallox::ReadPictureFormat(loop.units[0].data.data(), loop.units[0].data.size(), hevc, &picture))
            << c.width << "x" << c.height << (hevc ? " hevc" : " h264");
        EXPECT_EQ(picture.width, c.width);
        EXPECT_EQ(picture.height, c.height);
        // H.264 states its rate in the timing information; HEVC's is left to the estimate.
        EXPECT_EQ(picture.frameRate, hevc ? 0 : c.fps);
        // A frame without parameter sets tells nothing.
        pallox::PictureFormat untouched{1, 2, 3};
        EXPECT_FALSE(pallox::ReadPictureFormat(loop.units[1].data.data(), loop.units[1].data.size(), hevc,
                                               &untouched));
        EXPECT_EQ(untouched.width, 1);
    }
}

TEST(ParameterSets, DamagedParameterSetsAreRefused) {
    // An SPS cut after its first bytes, one whose sizes would overflow the 16-bit fields, and a
    // High-profile one whose first scaling list starts with a delta of 2^31 - 1.
    const uint8_t cut[] = {0, 0, 0, 1, 0x67, 0x64, 0x00};
    const uint8_t huge[] = {0, 0, 0, 1, 0x67, 0x42, 0x00, 0x1e, 0x80, 0x00, 0x00, 0x00, 0x01, 0xff};
    const uint8_t scaling[] = {0,    0,    0,    1,    0x67, 0x64, 0x00, 0x1e, 0xad, 0x80,
                               0x00, 0x00, 0x03, 0x00, 0xff, 0xff, 0xff, 0xfe, 0xff};
    pallox::PictureFormat picture{7, 7, 0};
    EXPECT_FALSE(pallox::ReadPictureFormat(cut, sizeof cut, false, &picture));
    EXPECT_FALSE(pallox::ReadPictureFormat(huge, sizeof huge, false, &picture));
    EXPECT_FALSE(pallox::ReadPictureFormat(scaling, sizeof scaling, false, &picture));
    EXPECT_EQ(picture.width, 7);
}

}  // namespace
