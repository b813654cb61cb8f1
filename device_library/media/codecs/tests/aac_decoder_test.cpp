// The AAC decoder against FFmpeg's decoder on streams FFmpeg's encoder makes at test time, and
// its behaviour on damaged, truncated and unsupported input. Inputs live in exact-size heap
// blocks so that AddressSanitizer catches any read past them.
#include "codecs/aac_decoder.h"
#include "../tablegen/aac_standard_tables.h"
#include "ffmpeg_aac.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>

namespace {

using namespace codec_test;

// Deterministic test signals.
Samples MixedSignal(int channels, int rate, double seconds, double noise, double correlation = 0) {
    Samples pcm;
    // The fixed seed makes every run encode the same samples, so a failure can be repeated. The
    // unsigned multiplication below wraps modulo 2^32, which is well defined.
    uint32_t seed = 12345;
    const int n = static_cast<int>(rate * seconds);
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / rate;
        seed = seed * 1103515245u + 12345u;
        // Bits 8 to 23 give 0..65535, which maps to [-1, 1) before scaling, so noise 0.05 stays
        // within about ±0.05. The low eight bits are left out because they repeat after short
        // periods in a generator of this kind.
        const double shared = noise * ((seed >> 8 & 0xFFFF) / 32768.0 - 1.0);
        seed = seed * 1103515245u + 12345u;
        const double own = noise * ((seed >> 8 & 0xFFFF) / 32768.0 - 1.0);
        for (int ch = 0; ch < channels; ++ch) {
            // Correlation pulls the second channel's tone towards the first: 0 gives 440 and 550
            // Hz, 0.95 gives 440 and 445.5 Hz, and 1 gives the same tone in both.
            const double tone = 0.3 * std::sin(2 * M_PI * (440 + 110 * ch * (1 - correlation)) * t) +
                                0.15 * std::sin(2 * M_PI * 1234 * t) * std::sin(2 * M_PI * 0.7 * t);
            // Channel 0 takes the shared noise alone, while other channels blend it with their
            // own. At correlation 0.95 the right channel gets 95 % of the left's noise and 5 % of
            // its own, which leaves little in the side signal.
            const double v = tone + (ch == 0 ? shared : correlation * shared + (1 - correlation) * own);
            pcm.push_back(static_cast<int16_t>(std::lrint(std::clamp(v, -1.0, 1.0) * 30000)));
        }
    }
    return pcm;
}

// Quiet tones broken by loud bursts: the encoder switches to short windows at the bursts.
Samples TransientSignal(int channels, int rate, double seconds) {
    Samples pcm;
    const int n = static_cast<int>(rate * seconds);
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / rate;
        for (int ch = 0; ch < channels; ++ch) {
            // A burst fills the first 20 ms of each 0.3 s period and fades linearly to zero. The
            // 0.1 s shift puts channel 0's bursts at 0, 0.3, 0.6 s and channel 1's at 0.2, 0.5 s,
            // so the two channels never burst together.
            const double phase = std::fmod(t + 0.1 * ch, 0.3);
            const double v = phase < 0.02
                                 ? 0.8 * std::sin(2 * M_PI * (3000 - 1000 * ch) * t) * (1 - phase / 0.02)
                                 : 0.02 * std::sin(2 * M_PI * (200 + 100 * ch) * t);
            // No clamp is needed here: the loudest burst peaks at 0.8 * 32767, about 26214, and
            // the quiet tone at about 655.
            pcm.push_back(static_cast<int16_t>(std::lrint(v * 32767)));
        }
    }
    return pcm;
}

// A vector may own spare capacity behind its last element, where an overread would go unnoticed.
// The caller must keep the returned block alive for as long as a decoder cursor points into it.
std::unique_ptr<uint8_t[]> ExactCopy(const Bytes& bytes) {
    std::unique_ptr<uint8_t[]> copy(new uint8_t[bytes.size()]);
    std::memcpy(copy.get(), bytes.data(), bytes.size());
    return copy;
}

// The pcm holds interleaved output of successful calls, while results has one entry per call,
// failures included. The two flags are true if any decoded frame used the tool; lastInfo comes
// from the last success and stays zero if there was none.
struct Decoded {
    Samples pcm;
    std::vector<int> results;
    bool sawTns = false;
    bool sawPns = false;
    AacFrameInfo lastInfo{};
};

// Decodes a whole stream; a call that fails without consuming ends it.
Decoded DecodeAll(const Bytes& stream) {
    Decoded out;
    auto data = ExactCopy(stream);
    AacDecoder* decoder = AacInitDecoder();
    const uint8_t* cursor = data.get();
    int left = static_cast<int>(stream.size());
    int16_t pcm[2 * kAacSamplesPerChannel];
    while (left > 0) {
        // The old position tells two kinds of failure apart. If the cursor moved, the decoder
        // skipped something and later frames can still decode; if it did not, the next call would
        // see the same input and the loop would never end.
        const uint8_t* before = cursor;
        const int result = AacDecode(decoder, &cursor, &left, pcm, 2 * kAacSamplesPerChannel);
        out.results.push_back(result);
        EXPECT_GE(left, 0);
        if (result == AAC_OK) {
            AacGetFrameInfo(decoder, &out.lastInfo);
            // outputSamples counts the values of all channels together, so a stereo frame appends
            // 2048 values and a mono frame 1024.
            out.pcm.insert(out.pcm.end(), pcm, pcm + out.lastInfo.outputSamples);
            out.sawTns |= out.lastInfo.tnsUsed != 0;
            out.sawPns |= out.lastInfo.pnsUsed != 0;
        } else if (cursor == before) {
            break;
        }
    }
    AacFreeDecoder(decoder);
    return out;
}

// Signal-to-error ratio in dB after the first frame, where the decoders' priming may differ.
double SnrDb(const Samples& reference, const Samples& decoded, int channels) {
    // The samples are interleaved, so one frame is 1024 values for mono and 2048 for stereo.
    const size_t skip = static_cast<size_t>(kAacSamplesPerChannel) * channels;
    // Taking the shorter length keeps the loop in bounds when the sizes differ. A difference in
    // length does not lower the ratio, so callers compare the sizes themselves.
    const size_t n = std::min(reference.size(), decoded.size());
    double signal = 0, error = 0;
    for (size_t i = skip; i < n; ++i) {
        signal += static_cast<double>(reference[i]) * reference[i];
        error += (static_cast<double>(reference[i]) - decoded[i]) *
                 (static_cast<double>(reference[i]) - decoded[i]);
    }
    // With no error at all the division would be by zero, so 200 stands for a perfect match. A
    // limit of 60 dB means that the error energy is at most one millionth of the signal energy.
    return error == 0 ? 200 : 10 * std::log10(signal / error);
}

// What the first element of each ADTS frame says about its windows and M/S coding.
struct FrameFacts {
    bool shortWindows = false;
    bool midSide = false;
};
// This reads just far enough into the raw block to reach the M/S field and never touches
// Huffman-coded data. It assumes a 7-byte header without CRC and a single channel or channel pair
// as the first element.
FrameFacts InspectFrame(const Bytes& frame) {
    // Bit 56 is the first bit after the 7-byte ADTS header. The reader takes bits from the most
    // significant end of each byte, as the format stores them.
    size_t bit = 56;
    auto read = [&](int count) {
        uint32_t v = 0;
        for (int i = 0; i < count; ++i, ++bit) v = v << 1 | ((frame[bit / 8] >> (7 - bit % 8)) & 1);
        return v;
    };
    FrameFacts facts;
    // Element id 0 is a single channel and 1 a channel pair; the four bits after it are the
    // instance tag.
    const uint32_t id = read(3);
    read(4);
    const bool pair = id == 1;
    // The common-window flag exists only in a channel pair. The short-circuit keeps a mono frame
    // from consuming a bit that belongs to its global gain.
    const bool common = pair && read(1);
    // With a common window the shared window information follows at once. Otherwise the first
    // channel's stream starts here, and its global gain stands before the window information.
    if (!common) read(8);  // global gain
    read(1);
    // Window sequence 2 is eight short windows. The start and stop shapes, 1 and 3, are long
    // transforms and do not count.
    facts.shortWindows = read(2) == 2;
    if (common) {
        read(1);
        // Short windows have a 4-bit band count and 7 grouping bits; long windows have a 6-bit
        // band count and the prediction flag. Reading the wrong width would shift the M/S field
        // that follows.
        read(facts.shortWindows ? 4 + 7 : 6 + 1);
        // The two-bit mask field is 0 for no M/S, 1 for flags per band and 2 for all bands.
        // Without a common window the field does not exist, so midSide stays false.
        facts.midSide = read(2) != 0;
    }
    return facts;
}

// A true expect flag demands that the tool shows up somewhere in the stream; false checks nothing
// and does not forbid it. The correlation has no effect when transient is set, and name becomes
// part of the test name, so it must be unique and alphanumeric.
struct OracleCase {
    const char* name;
    int channels;
    int rate;
    int bitRate;
    std::map<std::string, std::string> options;
    bool transient;
    double correlation;
    bool expectShortWindows;
    bool expectMidSide;
    bool expectTns;
};

class AacAgainstFfmpeg : public testing::TestWithParam<OracleCase> {};

TEST_P(AacAgainstFfmpeg, MatchesFfmpegDecoderWithin60Db) {
    const OracleCase& c = GetParam();
    const Samples input = c.transient ? TransientSignal(c.channels, c.rate, 2.0)
                                      : MixedSignal(c.channels, c.rate, 2.0, 0.05, c.correlation);
    const Bytes stream = EncodeAdts(input, c.channels, c.rate, c.bitRate, c.options);
    // Both decoders get the same encoded stream, so the loss of the encoder cancels out and the
    // ratio measures only how far the decoders differ.
    const Samples reference = DecodeAdtsWithFfmpeg(stream);
    const Decoded ours = DecodeAll(stream);

    // DecodeAll also records the result of a call that ends its loop, so a stream that stops early
    // with an error fails here.
    for (int result : ours.results) EXPECT_EQ(result, AAC_OK);
    EXPECT_EQ(ours.pcm.size(), reference.size());
    EXPECT_EQ(ours.lastInfo.channels, c.channels);
    EXPECT_EQ(ours.lastInfo.coreSampleRate, c.rate);
    const double snr = SnrDb(reference, ours.pcm, c.channels);
    RecordProperty("snr_db", std::to_string(snr));
    std::printf("[ snr ] %s: %.1f dB\n", c.name, snr);
    EXPECT_GE(snr, 60.0);

    // The encoder decides frame by frame which tools to use. These checks prove that the stream
    // contained the tool a case is meant to cover; without them the case could pass on plain long
    // windows.
    FrameFacts seen;
    for (const Bytes& frame : SplitAdts(stream)) {
        const FrameFacts f = InspectFrame(frame);
        seen.shortWindows |= f.shortWindows;
        seen.midSide |= f.midSide;
    }
    if (c.expectShortWindows) {
        EXPECT_TRUE(seen.shortWindows);
    }
    if (c.expectMidSide) {
        EXPECT_TRUE(seen.midSide);
    }
    // TNS data comes after the Huffman-coded scalefactors, which InspectFrame does not parse, so
    // this fact is taken from the decoder's own frame information.
    if (c.expectTns) {
        EXPECT_TRUE(ours.sawTns);
    }
}

// Noise substitution is off here and in the other cases of this suite, because two decoders may
// generate different random samples for the same band and a sample-by-sample ratio would then mean
// nothing.
const std::map<std::string, std::string> kPlain = {
    {"aac_pns", "0"}, {"aac_ms", "0"}, {"aac_is", "0"}, {"aac_tns", "0"}};

INSTANTIATE_TEST_SUITE_P(
    Streams, AacAgainstFfmpeg,
    testing::Values(OracleCase{"mono16k", 1, 16000, 32000, kPlain, false, 0, false, false, false},
                    OracleCase{"stereo44k", 2, 44100, 128000, kPlain, false, 0, false, false, false},
                    OracleCase{
                        "stereo48k", 2, 48000, 128000, {{"aac_pns", "0"}}, false, 0, false, false, false},
                    OracleCase{"midSide",
                               2,
                               44100,
                               96000,
                               {{"aac_pns", "0"}, {"aac_ms", "1"}, {"aac_is", "0"}},
                               false,
                               0.95,
                               false,
                               true,
                               false},
                    OracleCase{"intensity",
                               2,
                               44100,
                               48000,
                               {{"aac_pns", "0"}, {"aac_is", "1"}},
                               false,
                               0.8,
                               false,
                               false,
                               false},
                    OracleCase{"shortWindowsTns",
                               2,
                               44100,
                               128000,
                               {{"aac_pns", "0"}, {"aac_tns", "1"}},
                               true,
                               0,
                               true,
                               false,
                               true},
                    OracleCase{"shortWindowsMono",
                               1,
                               16000,
                               48000,
                               {{"aac_pns", "0"}, {"aac_tns", "0"}},
                               true,
                               0,
                               true,
                               false,
                               false},
                    OracleCase{"fastCoder",
                               2,
                               48000,
                               96000,
                               {{"aac_pns", "0"}, {"aac_coder", "fast"}},
                               false,
                               0.5,
                               false,
                               false,
                               false}),
    [](const testing::TestParamInfo<OracleCase>& info) { return std::string(info.param.name); });

// Noise bands carry only an energy, so two decoders agree on band energies, not samples:
// compare the energy of each frame's high band (second difference), where the noise lives.
TEST(AacNoiseSubstitution, NoiseBandsHaveFfmpegsEnergy) {
    // The noise is five times as strong as in the sample-exact cases and the bit rate is low,
    // conditions in which the encoder is likely to choose noise bands.
    const Samples input = MixedSignal(2, 44100, 2.0, 0.25);
    const Bytes stream = EncodeAdts(input, 2, 44100, 48000, {{"aac_pns", "1"}});
    const Samples reference = DecodeAdtsWithFfmpeg(stream);
    const Decoded ours = DecodeAll(stream);
    // Without a noise band the test would compare ordinary bands and prove nothing, so it stops
    // here.
    ASSERT_TRUE(ours.sawPns);
    // The loop below is bounded by the size of the reference but also indexes our samples, so
    // unequal sizes must end the test.
    ASSERT_EQ(ours.pcm.size(), reference.size());
    const size_t frame = 2 * kAacSamplesPerChannel;
    int frames = 0, close = 0;
    // Starting at the third frame leaves out the frames where priming may differ and keeps the
    // index i - 2 inside the buffer.
    for (size_t start = 2 * frame; start + frame <= reference.size(); start += frame, ++frames) {
        double a = 0, b = 0;
        for (size_t i = start; i < start + frame; ++i) {
            // With two interleaved channels, i - 2 is the previous sample of the same channel. The
            // difference weakens low tones and keeps the high frequencies.
            a += std::pow(static_cast<double>(reference[i]) - reference[i - 2], 2);
            b += std::pow(static_cast<double>(ours.pcm[i]) - ours.pcm[i - 2], 2);
        }
        // Less than 1 dB apart means an energy ratio between about 0.79 and 1.26. The comparison
        // yields 0 or 1, so close counts the frames that pass.
        close += std::fabs(10 * std::log10(b / a)) < 1.0;
    }
    // Random noise makes the energy of single frames vary, so one frame in ten may miss the limit:
    // of 80 frames, 72 must pass.
    EXPECT_GE(close, frames * 9 / 10);
}

// A count beyond the end of the stream gives all its frames rather than an error.
Bytes FirstFrames(const Bytes& stream, size_t count) {
    const auto frames = SplitAdts(stream);
    Bytes out;
    for (size_t i = 0; i < count && i < frames.size(); ++i)
        out.insert(out.end(), frames[i].begin(), frames[i].end());
    return out;
}

class AacStream : public testing::Test {
protected:
    // Encoding happens once for the whole suite and the tests share the result. They must not
    // change these streams, or the outcome would depend on the order in which the tests run.
    static void SetUpTestSuite() {
        mono_ = new Bytes(EncodeAdts(MixedSignal(1, 16000, 0.5, 0.05), 1, 16000, 32000, {{"aac_pns", "0"}}));
        stereo_ = new Bytes(EncodeAdts(TransientSignal(2, 44100, 0.5), 2, 44100, 96000, {{"aac_pns", "0"}}));
    }
    static void TearDownTestSuite() {
        delete mono_;
        delete stereo_;
    }
    static Bytes* mono_;
    static Bytes* stereo_;
};
Bytes* AacStream::mono_ = nullptr;
Bytes* AacStream::stereo_ = nullptr;

TEST_F(AacStream, OneMonoFrameGivesItsFrameInformation) {
    // The fourth frame goes to a fresh decoder, which shows that decoding can start in the middle
    // of a stream.
    const Bytes frame = SplitAdts(*mono_)[3];
    auto data = ExactCopy(frame);
    AacDecoder* d = AacInitDecoder();
    const uint8_t* cursor = data.get();
    int left = static_cast<int>(frame.size());
    // The buffer holds exactly one mono frame, the least that must be accepted.
    int16_t pcm[kAacSamplesPerChannel];
    ASSERT_EQ(AacDecode(d, &cursor, &left, pcm, kAacSamplesPerChannel), AAC_OK);
    EXPECT_EQ(left, 0);
    EXPECT_EQ(cursor, data.get() + frame.size());
    AacFrameInfo info;
    AacGetFrameInfo(d, &info);
    EXPECT_EQ(info.bitRate, 0);
    EXPECT_EQ(info.channels, 1);
    EXPECT_EQ(info.coreSampleRate, 16000);
    EXPECT_EQ(info.outputSampleRate, 16000);
    EXPECT_EQ(info.bitsPerSample, 16);
    EXPECT_EQ(info.outputSamples, 1024);
    // This is the value of the ADTS profile field, in which 1 is LC.
    EXPECT_EQ(info.profile, 1);
    AacFreeDecoder(d);
}

TEST_F(AacStream, GarbageBeforeTheFirstSyncWordIsSkipped) {
    // The garbage contains an 0xFF whose next byte is 0x00, so a search that looks at the first
    // byte alone would stop there. The last byte, 0xFE, cannot form a sync word with the first
    // byte of the stream.
    Bytes withGarbage = {0x00, 0x12, 0xFF, 0x00, 0x34, 0xFE};
    withGarbage.insert(withGarbage.end(), mono_->begin(), mono_->end());
    const Decoded clean = DecodeAll(*mono_);
    const Decoded dirty = DecodeAll(withGarbage);
    // Only the samples are compared, because skipping the garbage may add results of its own.
    EXPECT_EQ(dirty.pcm, clean.pcm);
}

TEST_F(AacStream, OutputBufferTooSmallConsumesNothing) {
    auto data = ExactCopy(*stereo_);
    AacDecoder* d = AacInitDecoder();
    const uint8_t* cursor = data.get();
    int left = static_cast<int>(stereo_->size());
    int16_t pcm[2 * kAacSamplesPerChannel];
    // The size argument counts 16-bit values over all channels, so 1024 is half of what a stereo
    // frame needs. The cursor must stay in place, so that the caller can retry the same frame with
    // a larger buffer, as the next call does.
    EXPECT_EQ(AacDecode(d, &cursor, &left, pcm, kAacSamplesPerChannel), AAC_ERR_OUTPUT_SPACE);
    EXPECT_EQ(cursor, data.get());
    EXPECT_EQ(AacDecode(d, &cursor, &left, pcm, 2 * kAacSamplesPerChannel), AAC_OK);
    // One value less than a stereo frame is still refused, which pins down the exact limit.
    EXPECT_EQ(AacDecode(d, &cursor, &left, pcm, 2 * kAacSamplesPerChannel - 1), AAC_ERR_OUTPUT_SPACE);
    AacFreeDecoder(d);
}

TEST_F(AacStream, TruncatedFrameAsksForMoreAndResumes) {
    const auto frames = SplitAdts(*stereo_);
    const Bytes whole = FirstFrames(*stereo_, 3);
    // The cuts fall inside the fixed header, right after the 7-byte header, in the middle of the
    // payload and one byte before the end, so each stage at which the decoder can run out of input
    // is reached.
    for (size_t cut : {size_t{3}, size_t{7}, frames[2].size() / 2, frames[2].size() - 1}) {
        SCOPED_TRACE(cut);
        const size_t size = frames[0].size() + frames[1].size() + cut;
        auto data = ExactCopy(Bytes(whole.begin(), whole.begin() + size));
        AacDecoder* d = AacInitDecoder();
        const uint8_t* cursor = data.get();
        int left = static_cast<int>(size);
        int16_t pcm[2 * kAacSamplesPerChannel];
        EXPECT_EQ(AacDecode(d, &cursor, &left, pcm, 2048), AAC_OK);
        EXPECT_EQ(AacDecode(d, &cursor, &left, pcm, 2048), AAC_OK);
        EXPECT_EQ(AacDecode(d, &cursor, &left, pcm, 2048), AAC_ERR_NEED_DATA);
        // The partial frame is left unconsumed, so the caller still has its bytes to join with the
        // ones that arrive later.
        EXPECT_EQ(left, static_cast<int>(cut));
        // The rest arrives: the same decoder goes on from the same frame.
        auto rest = ExactCopy(frames[2]);
        // The new block holds the whole third frame from its first byte, including the part
        // already offered, because the decoder consumed none of it. Moving to another address is
        // allowed between calls.
        cursor = rest.get();
        left = static_cast<int>(frames[2].size());
        EXPECT_EQ(AacDecode(d, &cursor, &left, pcm, 2048), AAC_OK);
        EXPECT_EQ(left, 0);
        AacFreeDecoder(d);
    }
}

TEST_F(AacStream, ElementsRunningPastTheFrameLengthAreAnError) {
    Bytes frame = SplitAdts(*stereo_)[4];
    const Bytes next = SplitAdts(*stereo_)[5];
    const size_t shortLength = frame.size() - 12;  // the header now claims 12 bytes less
    // The 13-bit length is spread over three bytes: 2 bits, 8 bits and 3 bits. A length of 293 is
    // stored as 0, 36 and 5, since 36 * 8 + 5 = 293; the masks keep the neighbouring header
    // fields.
    frame[3] = static_cast<uint8_t>((frame[3] & 0xFC) | (shortLength >> 11));
    frame[4] = static_cast<uint8_t>(shortLength >> 3);
    frame[5] = static_cast<uint8_t>((frame[5] & 0x1F) | (shortLength & 7) << 5);
    // The next frame starts right where the shortened one claims to end. A decoder that bounded
    // its reads by the remaining input instead of the frame length would run on into that frame
    // and miss the error.
    Bytes stream(frame.begin(), frame.begin() + shortLength);
    stream.insert(stream.end(), next.begin(), next.end());
    auto data = ExactCopy(stream);
    AacDecoder* d = AacInitDecoder();
    const uint8_t* cursor = data.get();
    int left = static_cast<int>(stream.size());
    int16_t pcm[2 * kAacSamplesPerChannel];
    EXPECT_EQ(AacDecode(d, &cursor, &left, pcm, 2048), AAC_ERR_SYNTAX);
    EXPECT_EQ(cursor, data.get() + shortLength);  // exactly the damaged frame is skipped
    EXPECT_EQ(AacDecode(d, &cursor, &left, pcm, 2048), AAC_OK);
    EXPECT_EQ(left, 0);
    AacFreeDecoder(d);
}

TEST_F(AacStream, CorruptedFramesFailAndLaterFramesDecode) {
    const auto frames = SplitAdts(*stereo_);
    uint32_t seed = 99;
    for (int round = 0; round < 40; ++round) {
        Bytes stream;
        for (size_t i = 0; i < frames.size(); ++i) {
            Bytes f = frames[i];
            // Frames 0 and 1 stay intact so that the decoder is running normally before the
            // damage, and those from 8 on stay intact to show that it recovers.
            if (i >= 2 && i < 8) {
                for (int k = 0; k < 1 + round % 5; ++k) {
                    seed = seed * 1664525u + 1013904223u;
                    // The offset starts at 7, so the header and its frame length survive and the
                    // decoder can find the next frame. One to five bits are flipped per frame,
                    // depending on the round; two flips can hit the same bit and cancel.
                    f[7 + (seed >> 8) % (f.size() - 7)] ^= static_cast<uint8_t>(1u << (seed >> 28) % 8);
                }
            }
            stream.insert(stream.end(), f.begin(), f.end());
        }
        const Decoded out = DecodeAll(stream);
        // The loop below subtracts 3 from an unsigned size, so a short result list must stop the
        // test first. Results of the damaged frames are not checked, because a flipped bit can
        // still leave a frame that parses.
        ASSERT_GE(out.results.size(), 4u);
        // The clean tail decodes again.
        for (size_t i = out.results.size() - 3; i < out.results.size(); ++i)
            EXPECT_EQ(out.results[i], AAC_OK) << round;
    }
}

// Builds a header without CRC, which is why it has 7 bytes. The length field counts the header too
// and has 13 bits, so payloads must stay below 8185 bytes. For profile 1, rate index 8 and one
// channel the third byte is 0x40 | 0x20 = 0x60. The buffer fullness is all ones and the block
// count field is 0, meaning one raw block.
Bytes AdtsFrame(int profile, int rateIndex, int channelConfig, const Bytes& payload) {
    const int length = static_cast<int>(payload.size()) + 7;
    Bytes f = {0xFF,
               0xF1,
               static_cast<uint8_t>(profile << 6 | rateIndex << 2 | channelConfig >> 2),
               static_cast<uint8_t>((channelConfig & 3) << 6 | length >> 11),
               static_cast<uint8_t>(length >> 3),
               static_cast<uint8_t>((length & 7) << 5 | 0x1F),
               0xFC};
    f.insert(f.end(), payload.begin(), payload.end());
    return f;
}

TEST_F(AacStream, UnsupportedFramesAreRefusedAndSkipped) {
    const Bytes good = SplitAdts(*mono_)[2];
    // The first four cases put a real payload behind a changed header, so the header alone causes
    // the refusal. In the others the payload does: 0x40 starts with 010, a coupling element; an
    // all-zero single channel takes 29 bits, so a third one starts at bit 58 of the 64; 0xE0
    // starts with 111, the end element.
    struct Case {
        const char* what;
        Bytes frame;
        int expected;
    } cases[] = {
        {"main profile", AdtsFrame(0, 8, 1, Bytes(good.begin() + 7, good.end())), AAC_ERR_ADTS_HEADER},
        {"SSR profile", AdtsFrame(2, 8, 1, Bytes(good.begin() + 7, good.end())), AAC_ERR_ADTS_HEADER},
        {"rate index 13", AdtsFrame(1, 13, 1, Bytes(good.begin() + 7, good.end())), AAC_ERR_ADTS_HEADER},
        {"three channels", AdtsFrame(1, 8, 3, Bytes(good.begin() + 7, good.end())),
         AAC_ERR_TOO_MANY_CHANNELS},
        {"coupling channel", AdtsFrame(1, 8, 1, {0x40, 0x12, 0x34, 0x56, 0x78, 0x9A}), AAC_ERR_COUPLING},
        {"three single channels", AdtsFrame(1, 8, 0, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}),
         AAC_ERR_TOO_MANY_CHANNELS},
        {"no channel at all", AdtsFrame(1, 8, 0, {0xE0}), AAC_ERR_NO_CHANNELS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes stream = c.frame;
        stream.insert(stream.end(), good.begin(), good.end());
        auto data = ExactCopy(stream);
        AacDecoder* d = AacInitDecoder();
        const uint8_t* cursor = data.get();
        int left = static_cast<int>(stream.size());
        int16_t pcm[2 * kAacSamplesPerChannel];
        // The refusal is reported by the first call, but skipping the rest of the refused frame
        // may take further calls, so the loop below goes on until the good frame decodes.
        int result = AacDecode(d, &cursor, &left, pcm, 2048);
        EXPECT_EQ(result, c.expected);
        EXPECT_GT(cursor, data.get());
        while (result != AAC_OK && left > 0) result = AacDecode(d, &cursor, &left, pcm, 2048);
        EXPECT_EQ(result, AAC_OK);  // the good frame after it
        EXPECT_EQ(left, 0);
        AacFreeDecoder(d);
    }
}

TEST(AacDecoderApi, NullAndEmptyArguments) {
    int16_t pcm[2048];
    const uint8_t byte = 0xFF;
    const uint8_t* cursor = &byte;
    int left = 1;
    EXPECT_EQ(AacDecode(nullptr, &cursor, &left, pcm, 2048), AAC_ERR_NULL_DECODER);
    AacDecoder* d = AacInitDecoder();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(AacDecode(d, &cursor, &left, pcm, 2048), AAC_ERR_NEED_DATA);  // fewer than 4 bytes
    left = 0;
    EXPECT_EQ(AacDecode(d, &cursor, &left, pcm, 2048), AAC_ERR_NEED_DATA);
    // All fields start at 1, so the sum below can be 0 only if the call really wrote to them, even
    // without a decoder.
    AacFrameInfo info{1, 1, 1, 1, 1, 1, 1, 1, 1};
    AacGetFrameInfo(nullptr, &info);
    EXPECT_EQ(info.channels + info.coreSampleRate + info.outputSamples + info.profile, 0);
    AacFreeDecoder(d);
    AacFreeDecoder(nullptr);
}

TEST(AacDecoderApi, FindSyncWord) {
    // The 0xFF at index 1 is followed by 0xEF, whose upper four bits are not all set, so it is no
    // sync word; 0xFF 0xF1 at index 3 is one. With length 4 the second byte lies outside the range
    // and nothing is found.
    const uint8_t data[] = {0x00, 0xFF, 0xEF, 0xFF, 0xF1, 0xFF};
    EXPECT_EQ(AacFindSyncWord(data, 6), 3);
    EXPECT_EQ(AacFindSyncWord(data, 4), -1);
    EXPECT_EQ(AacFindSyncWord(data + 5, 1), -1);  // a lone 0xFF at the end
    EXPECT_EQ(AacFindSyncWord(nullptr, 0), -1);
}

// Bits most significant first, for streams the tests build by hand.
class BitWriter {
public:
    // Bits are kept one per byte, which makes writing across byte borders trivial. Bits of value
    // above count are dropped, and a count of 0 writes nothing, which the escape codes below rely
    // on.
    void Put(uint32_t value, int count) {
        for (int i = count - 1; i >= 0; --i) bits_.push_back(static_cast<uint8_t>(value >> i & 1));
    }
    void Align() {
        while (bits_.size() % 8) bits_.push_back(0);
    }
    // Padding changes the writer itself, so anything put after this call starts on a byte border.
    Bytes ToBytes() {
        Align();
        Bytes out;
        for (size_t i = 0; i < bits_.size(); i += 8) {
            uint8_t b = 0;
            for (int k = 0; k < 8; ++k) b = static_cast<uint8_t>(b << 1 | bits_[i + k]);
            out.push_back(b);
        }
        return out;
    }

private:
    std::vector<uint8_t> bits_;
};

// ADIF: one header, then the raw blocks back to back. The same blocks must decode exactly as
// they do inside their ADTS frames.
Bytes AdifStream(const Bytes& adts, int rateIndex, int channels) {
    // The fields before the alignment take 122 bits. Padding makes them 16 bytes, and the empty
    // comment's length byte brings the header to 17.
    BitWriter w;
    for (char c : std::string("ADIF")) w.Put(static_cast<uint8_t>(c), 8);
    w.Put(0, 1);        // no copyright identification
    w.Put(0, 2);        // original/copy, home
    w.Put(0, 1);        // constant rate
    w.Put(128000, 23);  // bit rate
    // The field stores the number of configurations minus one, so 0 means one.
    w.Put(0, 4);        // one program configuration
    // Buffer fullness is present only because the stream was declared constant rate above.
    w.Put(0, 20);       // buffer fullness
    w.Put(0, 4);        // PCE instance tag
    w.Put(1, 2);        // LC
    w.Put(static_cast<uint32_t>(rateIndex), 4);
    w.Put(1, 4);  // one front element
    // The zeros are the numbers of side, back, LFE, associated data and coupling elements.
    w.Put(0, 4 + 4 + 2 + 3 + 4);
    w.Put(0, 3);  // no mixdowns
    // This flag says whether the front element is a channel pair; the four bits after it are its
    // instance tag, which is 0.
    w.Put(channels == 2 ? 1 : 0, 1);
    w.Put(0, 4);
    w.Align();
    w.Put(0, 8);  // no comment
    Bytes out = w.ToBytes();
    // Dropping 7 bytes per frame leaves the raw blocks, each of which already ends on a byte
    // border, so they can simply be joined.
    for (const Bytes& frame : SplitAdts(adts)) out.insert(out.end(), frame.begin() + 7, frame.end());
    return out;
}

TEST_F(AacStream, AdifStreamDecodesLikeItsAdtsFrames) {
    const Decoded fromAdts = DecodeAll(*stereo_);
    // Rate index 4 is 44100 Hz and must match the rate the stream was encoded at, because the band
    // layout depends on it.
    const Decoded fromAdif = DecodeAll(AdifStream(*stereo_, 4, 2));
    EXPECT_EQ(fromAdif.pcm, fromAdts.pcm);
    EXPECT_EQ(fromAdif.lastInfo.channels, 2);
    EXPECT_EQ(fromAdif.lastInfo.coreSampleRate, 44100);
    for (int r : fromAdif.results) EXPECT_EQ(r, AAC_OK);
}

TEST(AacAdif, BadHeadersAreRefusedAndCutHeadersAskForMore) {
    const Bytes stereo = EncodeAdts(MixedSignal(2, 44100, 0.1, 0.05), 2, 44100, 96000, {});
    Bytes cut = AdifStream(stereo, 4, 2);
    // Nine bytes are 72 bits, which ends inside the buffer fullness field, after the "ADIF" mark
    // has been seen but before the program configuration.
    cut.resize(9);
    const std::pair<Bytes, int> cases[] = {
        {AdifStream(stereo, 12, 2), AAC_ERR_ADIF_HEADER},  // sampling-frequency index 12
        {cut, AAC_ERR_NEED_DATA},
    };
    for (const auto& [stream, expected] : cases) {
        auto data = ExactCopy(stream);
        AacDecoder* d = AacInitDecoder();
        const uint8_t* cursor = data.get();
        int left = static_cast<int>(stream.size());
        int16_t pcm[2048];
        EXPECT_EQ(AacDecode(d, &cursor, &left, pcm, 2048), expected);
        // Nothing may be consumed in either case: a cut header has to be offered again when more
        // data is there.
        EXPECT_EQ(cursor, data.get());
        AacFreeDecoder(d);
    }
}

// ---- Extreme scalefactors ------------------------------------------------------------------
//
// Noise energies and intensity positions span +-255 quarter steps, a gain of 2^+-63.75: a
// stream may ask for a band far louder than 16 bits can hold. Such bands must clip, never
// overflow (the fuzzer found a noise band that overflowed 64-bit arithmetic).

constexpr int kRateIndex16k = 8;
constexpr int kBands16k = 43;  // long-window scalefactor bands at 16 kHz
constexpr int kNoiseBook = 13;
constexpr int kIntensityBook = 15;
constexpr int kEscapeBook = 11;

void PutScalefactorDelta(BitWriter& w, int delta) {
    // The table runs from -60 to +60, so the entry for delta 0 is at index 60. A delta outside
    // that range would read past the table, and callers with larger steps must split them.
    w.Put(aac_standard::kScalefactorCodes[delta + 60], aac_standard::kScalefactorLengths[delta + 60]);
}

void PutLongIcsInfo(BitWriter& w) {
    w.Put(0, 1);  // reserved
    w.Put(0, 2);  // only long
    w.Put(0, 1);  // sine window
    w.Put(kBands16k, 6);
    w.Put(0, 1);  // no prediction
}

// A channel stream whose bands are all of one type, with the same noise energy or intensity
// position in every band. No spectral data follows: neither type has any.
void PutUniformChannel(BitWriter& w, int book, int value, bool commonWindow) {
    // The gain follows the energy because the first energy is coded relative to it in 9 bits. With
    // a fixed gain of 100, an energy of -255 would need the value -9, which cannot be written.
    // Intensity positions do not depend on the gain, so any value serves there.
    const int globalGain = book == kNoiseBook ? std::clamp(value, 0, 255) : 100;
    w.Put(static_cast<uint32_t>(globalGain), 8);
    // With a common window the channel pair has already written this once for both channels.
    if (!commonWindow) PutLongIcsInfo(w);
    w.Put(static_cast<uint32_t>(book), 4);  // one section over every band
    int length = kBands16k;
    // A section length is a chain of 5-bit numbers in which 31 means that more follows: 43 bands
    // are written as 31 and 12. A length of exactly 31 would need a final 0, which the line after
    // the loop supplies.
    for (; length >= 31; length -= 31) w.Put(31, 5);
    w.Put(static_cast<uint32_t>(length), 5);
    if (book == kNoiseBook) {
        // An energy of 255 with gain 255 gives 255 - 165 + 256 = 346; -255 with gain 0 gives -255
        // + 90 + 256 = 91. Both fit in the field's range of 0 to 511.
        w.Put(static_cast<uint32_t>(value - (globalGain - 90) + 256), 9);  // first energy, 9 bits
        for (int band = 1; band < kBands16k; ++band) PutScalefactorDelta(w, 0);
    } else {
        int position = 0;  // reached in steps of at most 60
        for (int band = 0; band < kBands16k; ++band) {
            // A position of 255 is reached as 60, 120, 180, 240, 255, so the first four bands are
            // still on the way and the full value holds from the fifth band on.
            const int step = std::clamp(value - position, -60, 60);
            PutScalefactorDelta(w, step);
            position += step;
        }
    }
    w.Put(0, 3);  // no pulses, no TNS, no gain control
}

Bytes MonoNoiseFrame(int energy) {
    BitWriter w;
    w.Put(0, 3 + 4);  // SCE, tag 0
    PutUniformChannel(w, kNoiseBook, energy, false);
    w.Put(7, 3);  // END
    return AdtsFrame(1, kRateIndex16k, 1, w.ToBytes());
}

// Left: noise bands; right: intensity bands that take the left noise at the given position.
Bytes IntensityOverNoiseFrame(int energy, int position) {
    BitWriter w;
    w.Put(1, 3);  // CPE
    w.Put(0, 4);
    // A common window lets both channels use the one window description below, and it is also what
    // makes the M/S field present.
    w.Put(1, 1);  // common window
    PutLongIcsInfo(w);
    // In intensity bands the M/S flags would invert the sign of the right channel, so they stay
    // off.
    w.Put(0, 2);  // no M/S
    // The noise channel comes first because the right channel's intensity bands are scaled copies
    // of the left spectrum.
    PutUniformChannel(w, kNoiseBook, energy, true);
    PutUniformChannel(w, kIntensityBook, position, true);
    w.Put(7, 3);
    return AdtsFrame(1, kRateIndex16k, 2, w.ToBytes());
}

// Share of one channel's samples at full scale, and whether all are 0, in the second frame
// (the first one only fades in).
struct Loudness {
    double clipped = 0;
    bool silent = true;
};
// The same frame is decoded twice, so that the second output overlaps two equal halves and shows
// the steady level.
std::vector<Loudness> SecondFrameLoudness(const Bytes& frame, int channels) {
    Bytes stream = frame;
    stream.insert(stream.end(), frame.begin(), frame.end());
    const Decoded out = DecodeAll(stream);
    std::vector<Loudness> result(static_cast<size_t>(channels));
    EXPECT_EQ(out.results, (std::vector<int>{AAC_OK, AAC_OK}));
    // A wrong amount of output has already failed the check above or will fail the caller's;
    // returning here keeps the index below inside the buffer.
    if (out.pcm.size() != static_cast<size_t>(2 * kAacSamplesPerChannel * channels)) return result;
    for (int n = 0; n < kAacSamplesPerChannel; ++n) {
        for (int ch = 0; ch < channels; ++ch) {
            const int16_t v = out.pcm[static_cast<size_t>((kAacSamplesPerChannel + n) * channels + ch)];
            // Each full-scale sample adds 1/1024, so the sum is a share between 0 and 1.
            result[ch].clipped += (v == INT16_MAX || v == INT16_MIN) / double{kAacSamplesPerChannel};
            result[ch].silent &= v == 0;
        }
    }
    return result;
}

TEST(AacExtremeScalefactors, LoudestBandsClipAndQuietestAreSilent) {
    // For mono cases the second entry of loud is left at false and not read. In the fourth case
    // the right channel's gain of 2^63.75 just cancels the noise level of 2^-63.75, and the result
    // is still too small to reach one output step.
    const struct {
        const char* what;
        Bytes frame;
        int channels;
        bool loud[2];  // else silent
    } cases[] = {
        {"noise at +255", MonoNoiseFrame(255), 1, {true}},
        {"noise at -255", MonoNoiseFrame(-255), 1, {false}},
        {"intensity -255 over loud noise", IntensityOverNoiseFrame(255, -255), 2, {true, true}},
        {"intensity -255 over quiet noise", IntensityOverNoiseFrame(-255, -255), 2, {false, false}},
        {"intensity +255 over quiet noise", IntensityOverNoiseFrame(-255, 255), 2, {false, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<Loudness> loudness = SecondFrameLoudness(c.frame, c.channels);
        for (int ch = 0; ch < c.channels; ++ch) {
            if (c.loud[ch]) {
                // Even a heavily clipped waveform passes through smaller values when it changes
                // sign, so the limit is 90 % rather than all samples.
                EXPECT_GT(loudness[ch].clipped, 0.9) << "channel " << ch;
            } else {
                EXPECT_TRUE(loudness[ch].silent) << "channel " << ch;
            }
        }
    }
}

// ---- Pulses ----------------------------------------------------------------------------------

// A mono 16 kHz frame with two bands (16 values) of the escape book at scalefactor 160 and the
// given pulses (position, amplitude), written with the standard's codebooks.
Bytes EscapeBookFrame(const std::vector<int>& values, const std::vector<std::pair<int, int>>& pulses) {
    BitWriter w;
    w.Put(0, 3 + 4);  // SCE, tag 0
    w.Put(160, 8);    // global gain: the values times 2^15
    w.Put(0, 1);      // reserved
    w.Put(0, 2 + 1);  // only long, sine window
    w.Put(2, 6);      // max_sfb
    w.Put(0, 1);      // no prediction
    w.Put(kEscapeBook, 4);
    w.Put(2, 5);  // one section over both bands
    // The first scalefactor is a difference to the global gain and the second to the first, so two
    // zeros put both bands at 160.
    PutScalefactorDelta(w, 0);
    PutScalefactorDelta(w, 0);
    w.Put(!pulses.empty(), 1);
    if (!pulses.empty()) {
        // Two bits hold the number of pulses minus one, which limits a frame to between one and
        // four pulses.
        w.Put(static_cast<uint32_t>(pulses.size() - 1), 2);
        w.Put(0, 6);  // from band 0
        int position = 0;
        for (const auto& [at, amplitude] : pulses) {
            // Positions are written as distances from the previous pulse, the first from the start
            // of band 0. They must therefore rise, with steps of at most 31, and amplitudes are
            // limited to 15.
            w.Put(static_cast<uint32_t>(at - position), 5);
            w.Put(static_cast<uint32_t>(amplitude), 4);
            position = at;
        }
    }
    w.Put(0, 2);  // no TNS, no gain control
    const aac_standard::Codebook& book = aac_standard::kCodebooks[kEscapeBook];
    for (size_t k = 0; k < values.size(); k += 2) {
        const int pair[2] = {std::abs(values[k]), std::abs(values[k + 1])};
        // The book codes two magnitudes in one word, with 16 standing for 16 or more. The pair 20
        // and -1 gives 16 * 17 + 1 = 273.
        const int index = std::min(pair[0], 16) * 17 + std::min(pair[1], 16);
        w.Put(book.codes[index], book.lengths[index]);
        // The book is unsigned, so signs follow the code word, and a zero has none. Both signs
        // must precede the first escape, which is why signs and escapes have separate loops.
        for (int i = 0; i < 2; ++i) {
            if (pair[i] != 0) w.Put(values[k + i] < 0, 1);
        }
        for (int i = 0; i < 2; ++i) {
            if (pair[i] < 16) continue;
            // The number of leading ones tells how many bits follow. For 20 it is 0: a single 0
            // bit, then 20 - 16 = 4 in 4 bits. For 40 it is 1: the bits 1 and 0, then 40 - 32 = 8
            // in 5 bits.
            const int extra = std::bit_width(static_cast<unsigned>(pair[i])) - 5;  // 2^(extra + 4) <= value
            w.Put((1u << extra) - 1, extra);
            w.Put(0, 1);
            w.Put(static_cast<uint32_t>(pair[i] - (1 << (extra + 4))), extra + 4);
        }
    }
    w.Put(7, 3);  // END
    return AdtsFrame(1, kRateIndex16k, 1, w.ToBytes());
}

// Pulses add their amplitude to the magnitude of the quantised value (a zero becomes negative):
// a frame with pulses decodes exactly like one that carries the sums.
TEST(AacPulses, AddToTheQuantisedMagnitudes) {
    std::vector<int> values(16, 0);
    values[0] = 3, values[1] = -2, values[3] = 7, values[4] = 20, values[5] = -1;
    std::vector<int> summed = values;
    // The three pulses turn -2 into -7, 0 into -4 and 7 into 22. The last sum crosses 16, so one
    // side of the comparison uses an escape code and the other reaches the same value through a
    // pulse.
    summed[1] = -7, summed[2] = -4, summed[3] = 22;
    auto decodeTwice = [](const Bytes& frame) {
        // Two copies are decoded because the first output only fades in, and the second shows the
        // spectrum at full strength.
        Bytes stream = frame;
        stream.insert(stream.end(), frame.begin(), frame.end());
        const Decoded out = DecodeAll(stream);
        EXPECT_EQ(out.results, (std::vector<int>{AAC_OK, AAC_OK}));
        return out.pcm;
    };
    const Samples withPulses = decodeTwice(EscapeBookFrame(values, {{1, 5}, {2, 4}, {3, 15}}));
    EXPECT_EQ(withPulses, decodeTwice(EscapeBookFrame(summed, {})));
    // This shows that the pulses change the output at all; without it the equality above could
    // hold merely because the differences were too small to hear in 16 bits.
    EXPECT_NE(withPulses, decodeTwice(EscapeBookFrame(values, {})));
}

// The fuzzer's input: an ADIF stream whose noise band overflowed before it was saturated.
// Under the sanitizers, decoding it to its end is the test.
TEST(AacExtremeScalefactors, FuzzedNoiseOverflowEndsInASyntaxError) {
    std::ifstream in(AAC_FUZZ_CORPUS "/adif_noise_overflow", std::ios::binary);
    // The extra parentheses around the first argument keep the line from being parsed as a
    // function declaration.
    const Bytes stream((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that cannot be opened reads as empty, so a wrong corpus path fails here rather than
    // looking like a decoder result.
    ASSERT_FALSE(stream.empty());
    const Decoded out = DecodeAll(stream);
    // The first call fails but moves the cursor, so DecodeAll goes on; the second finds too little
    // input, consumes nothing and ends the loop.
    EXPECT_EQ(out.results, (std::vector<int>{AAC_ERR_SYNTAX, AAC_ERR_NEED_DATA}));
}

}  // namespace
