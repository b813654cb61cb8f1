// Building blocks of the display: key-unit scanning, the jitter gate, the fast-play filter, the
// frame clock on virtual time, decoding (with conversion of other pixel formats).
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "key_frame.h"
#include "pacing.h"
#include "test_stream.h"
#include "video_decoder.h"

namespace pallox {
namespace {

struct KeyCase {
    const char* name;
    std::vector<uint8_t> unit;
    uint8_t codec;
    bool key;
};

TEST(KeyUnit, FoundAmongTheUnitsNalUnits) {
    const std::vector<KeyCase> cases = {
        {"H.264 SPS first, 4-byte", {0, 0, 0, 1, 0x67, 1, 2, 0, 0, 0, 1, 0x68, 3}, kCodecH264, true},
        {"H.264 SPS first, 3-byte", {0, 0, 1, 0x67, 1, 2}, kCodecH264, true},
        {"H.264 AUD then SPS", {0, 0, 0, 1, 0x09, 0xF0, 0, 0, 0, 1, 0x67, 0x42}, kCodecH264, true},
        {"H.264 SEI then SPS, 3-byte", {0, 0, 1, 0x06, 5, 1, 0, 0, 1, 0x27, 0x42}, kCodecH264, true},
        {"H.264 AUD then slice", {0, 0, 0, 1, 0x09, 0xF0, 0, 0, 0, 1, 0x41, 0x9A}, kCodecH264, false},
        {"H.264 slice only", {0, 0, 0, 1, 0x41, 0x9A, 0x67}, kCodecH264, false},
        {"H.264 start code cut at the end", {0, 0, 0, 1, 0x41, 0, 0, 1}, kCodecH264, false},
        {"HEVC VPS first, 4-byte", {0, 0, 0, 1, 0x40, 0x01, 0x0C}, kCodecHevc, true},
        {"HEVC AUD then VPS, 3-byte", {0, 0, 1, 0x46, 0x01, 0x50, 0, 0, 1, 0x40, 0x01}, kCodecHevc, true},
        {"HEVC SEI then VPS", {0, 0, 0, 1, 0x4E, 0x01, 5, 0, 0, 0, 1, 0x40, 0x01}, kCodecHevc, true},
        {"HEVC trailing slice", {0, 0, 0, 1, 0x02, 0x01, 0xD0}, kCodecHevc, false},
        {"H.264 SPS type read as HEVC", {0, 0, 0, 1, 0x67, 0x42}, kCodecHevc, false},
        // An H.264 P slice (0x41) has the type bits of a VPS but layer 1.
        {"H.264 P slice read as HEVC", {0, 0, 0, 1, 0x41, 0x9A, 0x1C, 0x0C}, kCodecHevc, false},
        {"HEVC VPS header cut after its first byte", {0, 0, 0, 1, 0x40}, kCodecHevc, false},
        {"H.264 SPS type with the forbidden bit", {0, 0, 0, 1, 0xE7, 0x42}, kCodecH264, false},
        {"empty", {}, kCodecH264, false},
        {"MJPEG picture", {0xFF, 0xD8, 0xFF}, kCodecMjpeg, true},
    };
    for (const KeyCase& c : cases)
        EXPECT_EQ(IsKeyUnit(c.unit.data(), c.unit.size(), c.codec), c.key) << c.name;
}

TEST(KeyUnit, EncodersKeyUnitsWithAccessUnitDelimiters) {
    const auto units =
        test::Encode("libx264", "yuv420p", 64, 48, std::vector<test::Colour>(6, {90, 60, 200}), 3);
    if (units.empty()) GTEST_SKIP() << "no libx264 encoder";
    ASSERT_EQ(units.size(), 6u);
    for (size_t i = 0; i < units.size(); ++i)
        EXPECT_EQ(IsKeyUnit(units[i].data(), units[i].size(), kCodecH264), i % 3 == 0) << i;
}

TEST(JitterGate, HoldsAfterRunningDryUntilTheLevelIsQueued) {
    JitterGate gate;
    EXPECT_TRUE(gate.Admit(40, 500));  // above the low mark of 2
    EXPECT_FALSE(gate.Admit(1, 500));  // ran dry: wait for 500 ms
    EXPECT_TRUE(gate.catchUp);
    EXPECT_FALSE(gate.Admit(300, 500));
    EXPECT_FALSE(gate.Admit(499, 500));
    EXPECT_TRUE(gate.Admit(500, 500));  // holds the level again
    EXPECT_TRUE(gate.Admit(3, 500));    // and runs down to the low mark
    gate.catchUp = false;
    EXPECT_TRUE(gate.Admit(501, 500));  // more than the level: show at once
    EXPECT_TRUE(gate.catchUp);
}

// Virtual time that jumps to the end of every sleep, so a wait's length is how far it moved.
class JumpingClock final : public px::Clock {
public:
    uint64_t Now() const override { return now_; }
    int64_t WallTime() const override { return 0; }
    void Wait(px::Waiter&, uint64_t deadline) override { now_ = deadline; }
    uint64_t now_ = 1000;
};

uint64_t TimedWait(JumpingClock& clock, PlayClock& play, int speed) {
    const uint64_t before = clock.Now();
    play.Wait(speed);
    return clock.Now() - before;
}

TEST(PlayClock, SpacesPicturesAtTheRateOnVirtualTime) {
    JumpingClock clock;
    PlayClock play(clock);
    play.Reset(25.0f);
    // 40 ms apart at 25 frames a second (the due time is truncated), measured from the anchor.
    EXPECT_NEAR(double(TimedWait(clock, play, 0)), 40, 1);
    EXPECT_NEAR(double(TimedWait(clock, play, 0)), 40, 1);
    clock.now_ += 100;  // late: the next picture is due at once
    EXPECT_EQ(TimedWait(clock, play, 0), 0u);
    // A change of speed re-anchors; double speed halves the spacing.
    EXPECT_NEAR(double(TimedWait(clock, play, 1)), 20, 1);
    EXPECT_NEAR(double(TimedWait(clock, play, 1)), 20, 1);
    // Re-anchored, the next picture is a full interval away.
    play.Reanchor();
    EXPECT_NEAR(double(TimedWait(clock, play, 1)), 20, 1);
}

// Live pictures are due their stream interval after the previous one, whatever rate was
// estimated; a late picture is shown at once and the clock restarts from it.
TEST(PlayClock, LivePicturesFollowTheirIntervalsAndDropLateness) {
    struct Step {
        uint32_t interval;
        uint64_t lateBy;  // how far the clock moves past the previous due time before the wait
        uint64_t waited;
    };
    const Step steps[] = {
        {33, 0, 33},
        {33, 0, 33},
        {34, 0, 34},                           // a 30 fps camera's millisecond stamps: no drift
        {40, 100, 0},                          // late: shown at once ...
        {40, 0, 40},                           // ... and the next one a full interval later
        {0, 0, 0},                             // a repeated stamp
        {40, 15, 25},                          // decoding took 15 ms of the interval
        {5000, 0, PlayClock::kMaxIntervalMs},  // a gap in the stream holds no longer than this
    };
    JumpingClock clock;
    PlayClock play(clock);
    play.Reset(30.0f);
    for (const Step& step : steps) {
        clock.now_ += step.lateBy;
        const uint64_t before = clock.Now();
        play.WaitInterval(step.interval);
        EXPECT_EQ(clock.Now() - before, step.waited) << step.interval << " late " << step.lateBy;
    }
}

// Which frames of GOPs of `gop` frames fast play shows at a speed, from the second GOP on (the
// first is taken for one of 30 frames).
std::vector<bool> ShownOfTheSecondGop(int gop, int speed) {
    FastPlayFilter filter;
    std::vector<bool> shown;
    for (int i = 0; i < 3 * gop; ++i) {
        const bool dropped = filter.Drop(i % gop == 0, speed);
        if (i >= gop && i < 2 * gop) shown.push_back(!dropped);
    }
    return shown;
}

TEST(FastPlayFilter, ShowsTheKeyFrameAndTwiceTheGopOverTheFactor) {
    struct Case {
        int gop, speed, shown;  // shown frames of each GOP, the key frame included
    };
    for (const Case c :
         {Case{30, 2, 15}, Case{30, 3, 7}, Case{30, 4, 3}, Case{12, 2, 7}, Case{8, 4, 1}, Case{4, 2, 3}}) {
        const std::vector<bool> shown = ShownOfTheSecondGop(c.gop, c.speed);
        std::vector<bool> expected(c.gop, false);
        std::fill(expected.begin(), expected.begin() + c.shown, true);
        EXPECT_EQ(shown, expected) << "GOP " << c.gop << " speed " << c.speed;
    }
}

void ExpectPlanesNear(const Picture& picture, test::Colour colour, int tolerance) {
    ASSERT_TRUE(picture.y && picture.u && picture.v);
    const int cx = picture.width / 4, cy = picture.height / 4;
    EXPECT_NEAR(picture.y[size_t(picture.height / 2) * picture.lumaStride + picture.width / 2], colour.y,
                tolerance);
    EXPECT_NEAR(picture.u[size_t(cy) * picture.chromaStride + cx], colour.u, tolerance);
    EXPECT_NEAR(picture.v[size_t(cy) * picture.chromaStride + cx], colour.v, tolerance);
}

struct DecodeCase {
    const char* encoder;
    const char* pixelFormat;
    uint8_t codec;
    bool fullRange;  // converted to the video range of the other formats
};

uint8_t ToVideoRange(uint8_t value, bool luma) {
    return luma ? uint8_t(16 + value * 219 / 255) : uint8_t(128 + (value - 128) * 224 / 255);
}

TEST(VideoDecoder, DecodesEachCodecTo420) {
    const test::Colour colour{110, 70, 180};
    // MJPEG in 4:2:2 and H.264 in 4:4:4 come out converted, not as garbage.
    const std::vector<DecodeCase> cases = {{"libx264", "yuv420p", kCodecH264, false},
                                           {"libx265", "yuv420p", kCodecHevc, false},
                                           {"mjpeg", "yuvj422p", kCodecMjpeg, true},
                                           {"libx264", "yuv444p", kCodecH264, false}};
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(std::string(c.encoder) + " " + c.pixelFormat);
        const auto units =
            test::Encode(c.encoder, c.pixelFormat, 96, 64, std::vector<test::Colour>(3, colour), 30);
        if (units.empty()) continue;  // encoder not built in
        VideoDecoder decoder;
        ASSERT_TRUE(decoder.Open(c.codec));
        int pictures = 0;
        for (const auto& unit : units) {
            ASSERT_LE(unit.size(), VideoDecoder::MaxFrame(c.codec));
            std::copy(unit.begin(), unit.end(), decoder.Packet());
            Picture picture;
            bool produced = false;
            ASSERT_TRUE(decoder.Decode(unit.size(), &picture, &produced));
            if (!produced) continue;
            ++pictures;
            EXPECT_EQ(picture.width, 96);
            EXPECT_EQ(picture.height, 64);
            EXPECT_GE(picture.chromaStride, 48);
            const test::Colour expected =
                c.fullRange ? test::Colour{ToVideoRange(colour.y, true), ToVideoRange(colour.u, false),
                                           ToVideoRange(colour.v, false)}
                            : colour;
            ExpectPlanesNear(picture, expected, 4);
        }
        EXPECT_GE(pictures, 1);
    }
}

TEST(VideoDecoder, RefusesUnknownCodecsAndGarbage) {
    VideoDecoder decoder;
    EXPECT_FALSE(decoder.Open(27));
    ASSERT_TRUE(decoder.Open(kCodecMjpeg));
    const uint8_t junk[] = {0xFF, 0xD8, 0x12, 0x34, 0x56};
    std::copy(std::begin(junk), std::end(junk), decoder.Packet());
    Picture picture;
    bool produced = true;
    decoder.Decode(sizeof junk, &picture, &produced);
    EXPECT_FALSE(produced);
    EXPECT_FALSE(decoder.Decode(VideoDecoder::MaxFrame(kCodecMjpeg) + 1, &picture, &produced));
}

}  // namespace
}  // namespace pallox
