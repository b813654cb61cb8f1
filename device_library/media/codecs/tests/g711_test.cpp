// G.711 against FFmpeg's pcm_alaw and pcm_mulaw codecs over every code and every 16-bit sample.
#include "codecs/g711.h"
#include "ffmpeg_aac.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>

namespace {

using namespace codec_test;

struct Law {
    char letter;
    const char* ffmpegCodec;
};

class G711 : public testing::TestWithParam<Law> {};

TEST_P(G711, EveryCodeDecodesAsFfmpeg) {
    G711State state;
    state.law = GetParam().letter;
    ASSERT_EQ(G711InitDecoder(&state), 0);
    Bytes codes(256);
    for (int i = 0; i < 256; ++i) codes[i] = static_cast<uint8_t>(i);
    Samples ours(256);
    uint16_t count = 0;
    ASSERT_EQ(G711Decode(&state, codes.data(), 256, ours.data(), &count), 0);
    EXPECT_EQ(count, 256);
    EXPECT_EQ(ours, FfmpegG711Decode(GetParam().ffmpegCodec, codes));
}

// FFmpeg's encoders pick the nearest reconstruction level, which departs from G.711's decision
// values next to a segment boundary and, for negative samples, by one LSB at each decision value.
// Everywhere else the codes are equal; where they differ, they are neighbouring levels and the
// G.711 code is the one whose interval holds the sample.
TEST_P(G711, EverySampleEncodesAsFfmpegOrByTheDecisionValues) {
    G711State state;
    state.law = GetParam().letter;
    ASSERT_EQ(G711InitEncoder(&state), 0);
    Samples all;
    for (int v = -32768; v <= 32767; ++v) all.push_back(static_cast<int16_t>(v));
    Bytes ours(all.size());
    for (size_t start = 0; start < all.size(); start += 32768) {
        uint16_t count = 0;
        ASSERT_EQ(G711Encode(&state, all.data() + start, 32768, ours.data() + start, &count), 0);
        EXPECT_EQ(count, 32768);
    }
    const Bytes reference = FfmpegG711Encode(GetParam().ffmpegCodec, all);
    ASSERT_EQ(reference.size(), ours.size());

    G711State decoder;
    decoder.law = GetParam().letter;
    ASSERT_EQ(G711InitDecoder(&decoder), 0);
    std::set<int> levels;
    for (int code = 0; code < 256; ++code) levels.insert(decoder.expand[code]);
    int differing = 0;
    for (size_t i = 0; i < all.size(); ++i) {
        const int x = all[i];
        const int mine = decoder.expand[ours[i]];
        if (ours[i] != reference[i]) {
            ++differing;
            const int theirs = decoder.expand[reference[i]];
            ASSERT_EQ(std::distance(levels.find(std::min(mine, theirs)), levels.find(std::max(mine, theirs))),
                      1)
                << "sample " << x;
        }
        // The sample lies in the quantisation interval of its level: within half the step of
        // the level's segment, the larger of its two gaps (a few LSB of slack for the 13/14-bit
        // truncation).
        auto above = levels.upper_bound(mine);
        auto below = levels.find(mine);
        const int upperGap = above == levels.end() ? 0 : *above - mine;
        const int lowerGap = below == levels.begin() ? 0 : mine - *std::prev(below);
        const bool overload = x > *levels.rbegin() || x < *levels.begin();
        if (!overload) {
            ASSERT_LE(std::abs(x - mine), std::max(upperGap, lowerGap) / 2 + 4) << "sample " << x;
        }
    }
    RecordProperty("codes_differing_from_ffmpeg", differing);
    EXPECT_LT(differing, 1100);
}

TEST_P(G711, RefusesAnUnknownLawAndAnUnpreparedState) {
    G711State state;
    state.law = 'x';
    EXPECT_EQ(G711InitDecoder(&state), -1);
    EXPECT_EQ(G711InitEncoder(&state), -1);
    const uint8_t code = 0;
    int16_t sample = 0;
    uint16_t count = 7;
    EXPECT_EQ(G711Decode(&state, &code, 1, &sample, &count), -1);
    EXPECT_EQ(G711Encode(&state, &sample, 1, nullptr, &count), -1);
    EXPECT_EQ(count, 7);
}

INSTANTIATE_TEST_SUITE_P(Laws, G711, testing::Values(Law{'a', "pcm_alaw"}, Law{'u', "pcm_mulaw"}),
                         [](const testing::TestParamInfo<Law>& info) {
                             return std::string(info.param.letter == 'a' ? "ALaw" : "MuLaw");
                         });

TEST(G711Values, ZeroAndTheSmallestLevels) {
    G711State alaw{'a'}, ulaw{'u'};
    ASSERT_EQ(G711InitEncoder(&alaw), 0);
    ASSERT_EQ(G711InitEncoder(&ulaw), 0);
    const int16_t zero = 0;
    uint8_t code = 0;
    uint16_t count = 0;
    G711Encode(&alaw, &zero, 1, &code, &count);
    EXPECT_EQ(code, 0xD5);
    G711Encode(&ulaw, &zero, 1, &code, &count);
    EXPECT_EQ(code, 0xFF);
    const uint8_t codes[] = {0xD5, 0x55};
    int16_t samples[2];
    G711Decode(&alaw, codes, 2, samples, &count);
    EXPECT_EQ(samples[0], 8);
    EXPECT_EQ(samples[1], -8);
}

}  // namespace
