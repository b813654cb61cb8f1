// AAC decoding speed: the device library's decoder against FFmpeg's "aac" decoder (single thread)
// on the same ADTS stream, made by FFmpeg's encoder at start. The two take turns, each time
// decoding the whole stream, and the best time of each counts: on a shared machine the fastest
// run is the one least disturbed.
//
//   aac_decode_bench [seconds of audio, default 30]
#include "codecs/aac_decoder.h"
#include "ffmpeg_aac.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

using namespace codec_test;
using Clock = std::chrono::steady_clock;

// Builds interleaved 16-bit samples, one per channel for each time step. The peaks add up to at
// most 0.25 + 0.1 + 0.5 + 0.05 = 0.9, so the scaled value fits int16_t without clipping. The fixed
// seed gives the same signal on every start.
Samples Music(int channels, int rate, double seconds) {
    Samples pcm;
    uint32_t seed = 1;
    for (int i = 0; i < static_cast<int>(rate * seconds); ++i) {
        const double t = static_cast<double>(i) / rate;
        for (int ch = 0; ch < channels; ++ch) {
            // Unsigned arithmetic wraps modulo 2^32. The state is shared by the channels, so each
            // takes its own noise values.
            seed = seed * 1664525u + 1013904223u;
            // The burst sounds for the first 20 ms of every half second, which is 882 time steps
            // at 44100 Hz.
            const double burst = std::fmod(t, 0.5) < 0.02 ? 0.5 * std::sin(2 * M_PI * 2500 * t) : 0;
            const double v = 0.25 * std::sin(2 * M_PI * (220 + 110 * ch) * t) +
                             0.1 * std::sin(2 * M_PI * 1800 * t) + burst +
                             0.05 * ((seed >> 16) / 32768.0 - 1);
            pcm.push_back(static_cast<int16_t>(std::lrint(v * 32767)));
        }
    }
    return pcm;
}

constexpr int kRuns = 9;

// Decoder creation and release happen inside the work, so they count for both sides.
double Milliseconds(const std::function<void()>& work) {
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void DecodeOurs(const Bytes& stream) {
    AacDecoder* d = AacInitDecoder();
    const uint8_t* cursor = stream.data();
    int left = static_cast<int>(stream.size());
    int16_t pcm[2 * kAacSamplesPerChannel];
    while (left > 0) {
        const uint8_t* before = cursor;
        // An error ends the loop only if the cursor stayed put. After an error that consumed bytes
        // decoding goes on, while a failure in place would otherwise repeat forever.
        if (AacDecode(d, &cursor, &left, pcm, 2 * kAacSamplesPerChannel) != AAC_OK && cursor == before) break;
    }
    AacFreeDecoder(d);
}

void DecodeFfmpeg(const std::vector<Bytes>& frames) {
    const AVCodec* codec = avcodec_find_decoder_by_name("aac");
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    // Must be set before avcodec_open2, which sets up the threading.
    ctx->thread_count = 1;
    avcodec_open2(ctx, codec, nullptr);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    for (const Bytes& f : frames) {
        // The packet only borrows the frame's bytes: it has no buffer reference, so av_packet_free
        // leaves them to the vector.
        packet->data = const_cast<uint8_t*>(f.data());
        packet->size = static_cast<int>(f.size());
        avcodec_send_packet(ctx, packet);
        while (avcodec_receive_frame(ctx, frame) == 0) av_frame_unref(frame);
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&ctx);
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 30;
    struct Case {
        const char* name;
        int channels;
        int rate;
        int bitRate;
    } cases[] = {{"stereo 44.1 kHz 128 kbit/s", 2, 44100, 128000},
                 {"mono 16 kHz 32 kbit/s", 1, 16000, 32000}};
    std::printf("AAC decode of %.0f s of audio, best of %d runs each, taking turns, single thread\n", seconds,
                kRuns);
    std::printf("%-28s %12s %12s %8s %14s\n", "stream", "Pallox ms", "FFmpeg ms", "ratio", "Pallox x real");
    for (const Case& c : cases) {
        const Bytes stream =
            EncodeAdts(Music(c.channels, c.rate, seconds), c.channels, c.rate, c.bitRate, {});
        // Splitting happens before the clock starts; DecodeOurs walks the unsplit stream within
        // its timed part.
        const std::vector<Bytes> frames = SplitAdts(stream);
        double ours = 1e30, theirs = 1e30;
        for (int run = 0; run < kRuns; ++run) {
            ours = std::min(ours, Milliseconds([&] { DecodeOurs(stream); }));
            theirs = std::min(theirs, Milliseconds([&] { DecodeFfmpeg(frames); }));
        }
        // The last column is audio time over decoding time: 30 s decoded in 60 ms gives 500.
        std::printf("%-28s %12.1f %12.1f %8.2f %14.0f\n", c.name, ours, theirs, ours / theirs,
                    seconds * 1000 / ours);
    }
    std::printf("ratio = Pallox time / FFmpeg time (below 1: Pallox is faster)\n");
    return 0;
}
