// What the receivers take from the frame information: codec bytes and the intervals that pace
// the display and feed the rate estimate.
#include <gtest/gtest.h>

#include "source/stream/media_frame.h"

namespace {

using namespace pallox;

TEST(MediaFrame, CodecBytesOfWireCodecs) {
    struct Case { uint16_t wire; uint8_t video, audio; };
    const Case cases[] = {{78, 96, 2}, {80, 128, 2}, {0, 96, 2}, {136, 96, 8}, {138, 96, 1}, {137, 96, 2}};
    for (const Case& c : cases) {
        EXPECT_EQ(VideoCodecByte(c.wire), c.video) << c.wire;
        EXPECT_EQ(AudioCodecByte(c.wire), c.audio) << c.wire;
    }
}

TEST(MediaFrame, InfoFieldsAtTheirOffsets) {
    uint8_t bytes[kMediaFrameInfoSize] = {80, 0, 1, 9, 9, 9, 9, 9, 9, 9, 9, 9, 0x10, 0x27, 0, 0};
    MediaFrameInfo info = ParseMediaFrameInfo(bytes);
    EXPECT_EQ(info.codec, 80);
    EXPECT_TRUE(info.IsKeyFrame());
    EXPECT_EQ(info.timestamp, 10000u);
    bytes[2] = 0x0C;  // audio: rate index 3 in bits 2 to 7
    info = ParseMediaFrameInfo(bytes);
    EXPECT_FALSE(info.IsKeyFrame());
    EXPECT_EQ(info.AudioRateIndex(), 3);
}

TEST(MediaFrame, IntervalsIgnoreClocksThatGoBackOrJump) {
    struct Case { uint32_t previous, current, interval; };
    const Case cases[] = {
        {1000, 1040, 40},
        {1040, 1000, 0},              // backwards
        {1000, 1000, 0},
        {0xFFFFFFF0u, 0x18, 40},      // across the 32-bit wrap
        {1000, 1000 + 60000, 60000},
        {1000, 1000 + 60001, 0},      // a jump of more than a minute
    };
    for (const Case& c : cases) EXPECT_EQ(TimestampInterval(c.previous, c.current), c.interval) << c.previous;
}

}  // namespace
