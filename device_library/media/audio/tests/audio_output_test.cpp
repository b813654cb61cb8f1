// Decoding into bounded buffers and playing blocks of any size: the ADTS header made for a
// device's AAC frame, G.722 through FFmpeg, G.711, and blocks split across the output buffers.
#include <gtest/gtest.h>

#include <vector>

#include "audio_backends.h"
#include "audio_decoder.h"
#include "audio_device.h"
#include "wave_out_player.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace {

using Bytes = std::vector<uint8_t>;
using pallox::CAudioDec;

TEST(AudioDecoder, AdtsHeaderDescribesOneMonoBlockAt16kHz) {
    // The sizes exercise the split length field: 1017 gives 1024, whose low three bits are 0, and
    // 5000 gives 5007, which exceeds 2047 and so needs the two bits in h[3].
    for (uint32_t raw : {1u, 200u, 1017u, 1024u, 5000u}) {
        uint8_t h[7];
        CAudioDec::AdtsHeader(raw, h);
        EXPECT_EQ(h[0], 0xFF);
        // The mask leaves out the MPEG version bit and the no-CRC bit, so 0xF9 becomes 0xF0.
        EXPECT_EQ(h[1] & 0xF6, 0xF0) << "sync word and layer 0";
        EXPECT_EQ(h[2] >> 6, 1) << "low complexity";
        EXPECT_EQ(h[2] >> 2 & 15, 8) << "16000 Hz";
        // The channel configuration has three bits, the highest in h[2] and the other two at the
        // top of h[3].
        EXPECT_EQ((h[2] & 1) << 2 | h[3] >> 6, 1) << "one channel";
        EXPECT_EQ(uint32_t(h[3] & 3) << 11 | uint32_t(h[4]) << 3 | h[5] >> 5, raw + 7);
        EXPECT_EQ(h[6] & 3, 0) << "one raw data block for " << raw;
    }
}

TEST(AudioDecoder, G711FramesGiveTwoBytesPerSampleWithinTheOutput) {
    CAudioDec decoder;
    ASSERT_TRUE(decoder.Init(pallox::kAudioAlaw));
    const Bytes frame(160, 0xD5);
    Bytes out(400, 0xEE);
    uint32_t length = 0;
    ASSERT_EQ(decoder.Decode(pallox::kAudioAlaw, frame.data(), 160, out.data(), 400, &length), 0);
    EXPECT_EQ(length, 320u);
    // Too little room: as much as fits, nothing past it.
    ASSERT_EQ(decoder.Decode(pallox::kAudioAlaw, frame.data(), 160, out.data(), 101, &length), 0);
    // 101 / 2 is 50 whole samples; the odd byte of room stays unused.
    EXPECT_EQ(length, 100u);
    EXPECT_FALSE(decoder.Init(42));
}

TEST(AudioDecoder, G722OutputIsTwoBytesPerDecodedSample) {
    // The input is encoded on the spot, so the expected sizes follow from the sample count alone.
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_ADPCM_G722);
    ASSERT_NE(codec, nullptr);
    AVCodecContext* encoder = avcodec_alloc_context3(codec);
    encoder->sample_rate = 16000;
    encoder->sample_fmt = AV_SAMPLE_FMT_S16;
    av_channel_layout_default(&encoder->ch_layout, 1);
    ASSERT_EQ(avcodec_open2(encoder, codec, nullptr), 0);
    AVFrame* frame = av_frame_alloc();
    frame->nb_samples = 320;
    frame->format = AV_SAMPLE_FMT_S16;
    av_channel_layout_copy(&frame->ch_layout, &encoder->ch_layout);
    ASSERT_EQ(av_frame_get_buffer(frame, 0), 0);
    // A sawtooth with a period of 40 samples, running from -10000 to 9500.
    for (int i = 0; i < 320; ++i)
        reinterpret_cast<int16_t*>(frame->data[0])[i] = int16_t((i % 40) * 500 - 10000);
    AVPacket* packet = av_packet_alloc();
    ASSERT_EQ(avcodec_send_frame(encoder, frame), 0);
    ASSERT_EQ(avcodec_receive_packet(encoder, packet), 0);
    // G.722 packs two 16 kHz samples into a byte, so 320 samples make 160 bytes.
    ASSERT_EQ(packet->size, 160);

    CAudioDec decoder;
    ASSERT_TRUE(decoder.Init(pallox::kAudioG722));
    Bytes out(CAudioDec::kMaxFrameBytes);
    uint32_t length = 0;
    ASSERT_EQ(decoder.Decode(pallox::kAudioG722, packet->data, uint32_t(packet->size), out.data(),
                             uint32_t(out.size()), &length),
              0);
    // 320 samples of two bytes. Copying by the plane's line size could give more, since that may
    // include padding.
    EXPECT_EQ(length, 640u);
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&encoder);
}

TEST(AudioDecoder, BadAacFramesGiveNoSound) {
    CAudioDec decoder;
    ASSERT_TRUE(decoder.Init(pallox::kAudioAac));
    Bytes out(CAudioDec::kMaxFrameBytes);
    // Starts at a value other than 0, so the checks below show that a failed Decode resets it.
    uint32_t length = 7;
    // Four bytes are the prefix with no block behind it and fail the length check; 300 bytes pass
    // that check, so their refusal comes later, from the decoding.
    const Bytes tooShort(4, 0), garbage(300, 0xA5);
    EXPECT_EQ(
        decoder.Decode(pallox::kAudioAac, tooShort.data(), 4, out.data(), uint32_t(out.size()), &length), -1);
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(
        decoder.Decode(pallox::kAudioAac, garbage.data(), 300, out.data(), uint32_t(out.size()), &length),
        -1);
    EXPECT_EQ(length, 0u);
}

// Raw AAC-LC blocks of a 16 kHz mono tone, each behind the device's 4-byte prefix.
std::vector<Bytes> DeviceAacFrames(int count) {
    // Comes back empty without a usable encoder and may hold fewer than count, so callers have to
    // check the size.
    std::vector<Bytes> frames;
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!codec) return frames;
    AVCodecContext* encoder = avcodec_alloc_context3(codec);
    encoder->sample_rate = 16000;
    // FFmpeg's own AAC encoder takes planar float samples.
    encoder->sample_fmt = AV_SAMPLE_FMT_FLTP;
    encoder->bit_rate = 32000;
    av_channel_layout_default(&encoder->ch_layout, 1);
    if (avcodec_open2(encoder, codec, nullptr) < 0) {
        avcodec_free_context(&encoder);
        return frames;
    }
    AVFrame* frame = av_frame_alloc();
    // frame_size is known only once the encoder is open, so this has to follow avcodec_open2.
    frame->nb_samples = encoder->frame_size;
    frame->format = encoder->sample_fmt;
    av_channel_layout_copy(&frame->ch_layout, &encoder->ch_layout);
    av_frame_get_buffer(frame, 0);
    AVPacket* packet = av_packet_alloc();
    // The encoder may hold back its first packets, so up to 8 extra frames are fed; the limit also
    // ends the loop if packets fail to come. t runs on across frames, which keeps the wave
    // continuous.
    for (int n = 0, t = 0; int(frames.size()) < count && n < count + 8; ++n) {
        auto* samples = reinterpret_cast<float*>(frame->data[0]);
        // Rises from -0.5 to 0.5 every 37 samples. 37 does not divide 1024, so successive frames
        // start at different points of the wave.
        for (int i = 0; i < frame->nb_samples; ++i, ++t) samples[i] = 0.5f * float((t % 37) - 18) / 18.0f;
        frame->pts = int64_t(n) * frame->nb_samples;
        avcodec_send_frame(encoder, frame);
        while (avcodec_receive_packet(encoder, packet) == 0) {
            // Zeros will do for the prefix, because the decoder skips these bytes without reading
            // them.
            Bytes device(CAudioDec::kAacPrefix, 0);
            device.insert(device.end(), packet->data, packet->data + packet->size);
            frames.push_back(std::move(device));
            av_packet_unref(packet);
        }
    }
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&encoder);
    return frames;
}

Bytes DecodeFrame(CAudioDec& decoder, const Bytes& frame) {
    Bytes pcm(CAudioDec::kMaxFrameBytes);
    uint32_t length = 0;
    // ASSERT_EQ cannot be used in a function that returns a value. After a failure length is 0 and
    // the result is empty.
    EXPECT_EQ(decoder.Decode(pallox::kAudioAac, frame.data(), uint32_t(frame.size()), pcm.data(),
                             uint32_t(pcm.size()), &length),
              0);
    pcm.resize(length);
    return pcm;
}

// A player that goes from one AAC stream to another starts the second one from a clean state.
TEST(AudioDecoder, AacInitBeginsANewStream) {
    const std::vector<Bytes> frames = DeviceAacFrames(6);
    ASSERT_GE(frames.size(), 6u);
    CAudioDec fresh;
    ASSERT_TRUE(fresh.Init(pallox::kAudioAac));
    // Decoded with nothing before it, the sixth frame gives the reference for a clean start.
    const Bytes alone = DecodeFrame(fresh, frames[5]);
    // 1024 mono samples of two bytes.
    ASSERT_EQ(alone.size(), 2048u);

    CAudioDec player;
    ASSERT_TRUE(player.Init(pallox::kAudioAac));
    Bytes continued;
    for (size_t i = 0; i < 6; ++i) continued = DecodeFrame(player, frames[i]);
    // Shows that the earlier frames do alter the result; without this difference the last check
    // would pass even if Init kept the old state.
    EXPECT_NE(continued, alone) << "the previous frame's overlap shapes this one";
    ASSERT_TRUE(player.Init(pallox::kAudioAac));
    EXPECT_EQ(DecodeFrame(player, frames[5]), alone);
}

TEST(WaveOutPlayer, BlocksLargerThanABufferAreSplitAndPlayedWhole) {
    px::media::RecordingAudioBackend backend;
    px::media::ScopedAudioBackend installed(backend);
    pallox::WaveOutPlayer player;
    player.SetFormat(8000);
    ASSERT_TRUE(player.Open(100));
    Bytes block(250);
    // 7 is odd, so the 250 values are all different modulo 256 and a lost, repeated or swapped
    // piece cannot go unnoticed.
    for (size_t i = 0; i < block.size(); ++i) block[i] = uint8_t(i * 7 + 1);
    EXPECT_EQ(player.Write(block.data(), 250), 250u);
    auto output = backend.WaitForOutput(1);
    ASSERT_NE(output, nullptr);
    // The device may play silence before the block reaches it.
    for (int turn = 0; turn < 100 && output->Bytes().size() < 250; ++turn)
        ASSERT_TRUE(output->WaitForPlayed(output->PlayedBytes() + 160));
    EXPECT_EQ(output->Bytes(), block);
    // Every buffer busy: what does not fit is dropped, never written past a buffer.
    Bytes big(100 * pallox::WaveOutPlayer::kBuffers + 50, 0x11);
    // Only an upper bound, since buffers of the first block may still be busy.
    EXPECT_LE(player.Write(big.data(), uint32_t(big.size())), 100u * pallox::WaveOutPlayer::kBuffers);
    player.Close();
    EXPECT_TRUE(output->WaitForClosed());
    // A closed player accepts no bytes.
    EXPECT_EQ(player.Write(block.data(), 250), 0u);
}

}  // namespace
