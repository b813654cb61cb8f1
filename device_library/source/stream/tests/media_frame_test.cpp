// What the receivers take from the frame information: codec bytes, the intervals that pace the
// display, and the frame-rate estimate.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "media_frame.h"
#include "winclock.h"

namespace {

using namespace pallox;

TEST(MediaFrame, CodecBytesOfWireCodecs) {
    struct Case {
        uint16_t wire;
        uint8_t video, audio;
    };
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
    struct Case {
        uint32_t previous, current, interval;
    };
    const Case cases[] = {
        {1000, 1040, 40},
        {1040, 1000, 0},  // backwards
        {1000, 1000, 0},
        {0xFFFFFFF0u, 0x18, 40},  // across the 32-bit wrap
        {1000, 1000 + 60000, 60000},
        {1000, 1000 + 60001, 0},  // a jump of more than a minute
    };
    for (const Case& c : cases) EXPECT_EQ(TimestampInterval(c.previous, c.current), c.interval) << c.previous;
}

// Feeds frames `step` ms apart from `start`; returns the estimates in order with the frame
// count at which each came.
std::vector<std::pair<int, unsigned>> Estimates(FrameRateEstimate& timing, int frames, uint32_t start,
                                                uint32_t step, int* counted) {
    std::vector<std::pair<int, unsigned>> out;
    for (int i = 0; i < frames; ++i) {
        ++*counted;
        const FrameRateEstimate::Step s = timing.Next(start + uint32_t(i) * step);
        EXPECT_EQ(s.renewed, s.rate != 0 || *counted == 1) << *counted;
        if (s.rate) out.emplace_back(*counted, s.rate);
    }
    return out;
}

TEST(FrameRateEstimate, FirstFrameStartsTheWindowAndEachHalfSecondRenewsTheRate) {
    FrameRateEstimate timing;
    const FrameRateEstimate::Step first = timing.Next(5000);
    EXPECT_EQ(first.interval, 0u);
    EXPECT_TRUE(first.renewed);
    EXPECT_EQ(first.rate, 0u);
    int counted = 1;
    // 40 ms apart: 500 ms are reached with the 14th frame, 13 intervals over 520 ms; the next
    // window starts with the interval after the one that closed it.
    EXPECT_EQ(Estimates(timing, 26, 5040, 40, &counted),
              (std::vector<std::pair<int, unsigned>>{{14, 25}, {27, 25}}));

    struct Case {
        uint32_t step;
        unsigned rate;
    };
    for (Case c : {Case{100, 10}, Case{20, 30}, Case{250, 4}, Case{60000, 1}}) {
        FrameRateEstimate fresh;
        int n = 0;
        const auto estimates = Estimates(fresh, 40, 0, c.step, &n);
        ASSERT_FALSE(estimates.empty()) << c.step;
        EXPECT_EQ(estimates.front().second, c.rate) << c.step;
    }
}

// Cameras stamp frames with a millisecond clock, so a rate that does not divide 1000 comes with
// intervals that differ by 1 ms; every estimate must still read the stream's rate.
TEST(FrameRateEstimate, StreamsStampedInWholeMillisecondsReadTheirRate) {
    for (const unsigned fps : {25u, 30u, 15u, 12u, 5u, 1u}) {
        px::VirtualClock clock(0);
        FrameRateEstimate timing;
        std::vector<unsigned> rates;
        for (unsigned frame = 0; frame < 10 * fps; ++frame) {
            clock.Advance(frame * 1000 / fps - clock.Now());
            if (const unsigned rate = timing.Next(static_cast<uint32_t>(clock.Now())).rate)
                rates.push_back(rate);
        }
        ASSERT_GE(rates.size(), 9u) << fps;
        for (const unsigned rate : rates) EXPECT_EQ(rate, fps) << fps;
    }
}

TEST(FrameRateEstimate, ClockThatGoesBackCountsAsNoTimeAndSpooledFramesOnlyMoveTheClock) {
    FrameRateEstimate timing;
    int counted = 0;
    EXPECT_TRUE(Estimates(timing, 5, 100000, 40, &counted).empty());
    // Back by 90 s: that frame's interval is 0 and is left out, the estimate goes on from there
    // (13 intervals over 520 ms).
    EXPECT_EQ(timing.Next(10000).interval, 0u);
    ++counted;
    EXPECT_EQ(Estimates(timing, 9, 10040, 40, &counted), (std::vector<std::pair<int, unsigned>>{{15, 25}}));

    // Frames into the spool are not estimated, but the next interval counts from the last one.
    FrameRateEstimate stepped;
    stepped.Next(0);
    stepped.Pass(1000);
    stepped.Pass(2000);
    EXPECT_EQ(stepped.Next(2040).interval, 40u);
}

}  // namespace
