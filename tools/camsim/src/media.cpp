#include "camsim/media.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <stdexcept>

#include "av_failure.h"
#include "camsim/annexb.h"
#include "camsim/overlay.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace camsim {
namespace {

struct CodecContextFree {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct FrameFree {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketFree {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct InputClose {
    void operator()(AVFormatContext* format) const { avformat_close_input(&format); }
};
using CodecContextPtr = std::unique_ptr<AVCodecContext, CodecContextFree>;
using FramePtr = std::unique_ptr<AVFrame, FrameFree>;
using PacketPtr = std::unique_ptr<AVPacket, PacketFree>;
using InputPtr = std::unique_ptr<AVFormatContext, InputClose>;

FramePtr AllocPicture(int width, int height) {
    FramePtr frame(av_frame_alloc());
    if (!frame) ThrowAvFailure("out of memory");
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = width;
    frame->height = height;
    if (const int error = av_frame_get_buffer(frame.get(), 0); error < 0) {
        ThrowAvFailure("cannot allocate a picture", error);
    }
    return frame;
}

void DrawOverlay(AVFrame* frame, int index, int fps) {
    const LumaPlane luma{frame->data[0], frame->linesize[0], frame->width, frame->height};
    char text[32];
    std::snprintf(text, sizeof text, "%06d", index);
    DrawOverlayLine(luma, kOverlayLineFrame, text);
    const int64_t ms = int64_t{index} * 1000 / fps;
    std::snprintf(text, sizeof text, "%02d:%02d.%03d", static_cast<int>(ms / 60000 % 100),
                  static_cast<int>(ms / 1000 % 60), static_cast<int>(ms % 1000));
    DrawOverlayLine(luma, kOverlayLineTime, text);
    DrawOverlayLine(luma, kOverlayLineSize, SizeText(frame->width, frame->height));
}

class PictureSource {
public:
    virtual ~PictureSource() = default;
    virtual void Fill(AVFrame* frame, int index) = 0;
};

// A diagonal ramp drifting down-right, a bar sweeping once across per loop, and slowly
// turning colours: every frame differs from the previous one, so motion shows at a glance.
class TestPattern final : public PictureSource {
public:
    explicit TestPattern(int frameCount) : frameCount_(frameCount) {}

    void Fill(AVFrame* frame, int index) override {
        const int w = frame->width, h = frame->height;
        const int barX = index * w / frameCount_, barW = std::max(2, w / 16);
        for (int y = 0; y < h; ++y) {
            uint8_t* row = frame->data[0] + y * frame->linesize[0];
            for (int x = 0; x < w; ++x) {
                const bool bar = x >= barX && x < barX + barW;
                row[x] = bar ? 235 : static_cast<uint8_t>(16 + ((x + y + 4 * index) & 0xFF) * 219 / 255);
            }
        }
        const double turn = 2 * std::numbers::pi * index / frameCount_;
        for (int y = 0; y < h / 2; ++y) {
            uint8_t* u = frame->data[1] + y * frame->linesize[1];
            uint8_t* v = frame->data[2] + y * frame->linesize[2];
            const double uValue = 128 + 64 * std::sin(2 * std::numbers::pi * y / (h / 2) + turn);
            for (int x = 0; x < w / 2; ++x) {
                u[x] = static_cast<uint8_t>(uValue);
                v[x] = static_cast<uint8_t>(128 + 64 * std::cos(2 * std::numbers::pi * x / (w / 2) - turn));
            }
        }
    }

private:
    int frameCount_;
};

// Pictures of a video file, scaled to the stream's size and resampled to its rate; a file
// shorter than the loop is repeated.
class FilePictures final : public PictureSource {
public:
    FilePictures(const std::string& path, int width, int height, int fps)
        : fps_(fps), current_(AllocPicture(width, height)) {
        AVFormatContext* format = nullptr;
        if (const int error = avformat_open_input(&format, path.c_str(), nullptr, nullptr); error < 0) {
            ThrowAvFailure("cannot open " + path, error);
        }
        input_.reset(format);
        if (const int error = avformat_find_stream_info(format, nullptr); error < 0) {
            ThrowAvFailure("cannot read " + path, error);
        }
        const AVCodec* decoder = nullptr;
        stream_ = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
        if (stream_ < 0) ThrowAvFailure(path + " has no video stream", stream_);
        decoder_.reset(avcodec_alloc_context3(decoder));
        avcodec_parameters_to_context(decoder_.get(), format->streams[stream_]->codecpar);
        if (const int error = avcodec_open2(decoder_.get(), decoder, nullptr); error < 0) {
            ThrowAvFailure("cannot decode " + path, error);
        }
        decoded_.reset(av_frame_alloc());
        packet_.reset(av_packet_alloc());
    }

    ~FilePictures() override { sws_freeContext(scaler_); }

    void Fill(AVFrame* frame, int index) override {
        const double target = static_cast<double>(index) / fps_;
        if (!haveCurrent_) {
            if (!DecodeNext()) ThrowAvFailure("the input file has no pictures");
            Accept();
            haveCurrent_ = true;
        }
        while (pending_ || DecodeNext()) {
            if (pendingTime_ > target) break;
            Accept();
        }
        av_frame_copy(frame, current_.get());
    }

private:
    bool DecodeNext() {
        for (int restarts = 0; restarts < 2;) {
            const int got = avcodec_receive_frame(decoder_.get(), decoded_.get());
            if (got == 0) {
                const AVStream* stream = input_->streams[stream_];
                int64_t pts = decoded_->best_effort_timestamp;
                if (pts == AV_NOPTS_VALUE) pts = 0;
                if (stream->start_time != AV_NOPTS_VALUE) pts -= stream->start_time;
                pendingTime_ = offset_ + pts * av_q2d(stream->time_base);
                lastTime_ = pendingTime_;
                pending_ = true;
                return true;
            }
            if (got == AVERROR_EOF) {
                // Start the file again, continuing the timeline one frame after its last picture.
                ++restarts;
                av_seek_frame(input_.get(), stream_, 0, AVSEEK_FLAG_BACKWARD);
                avcodec_flush_buffers(decoder_.get());
                offset_ = lastTime_ + 1.0 / fps_;
                continue;
            }
            if (got != AVERROR(EAGAIN)) ThrowAvFailure("decoding the input file failed", got);
            const int read = av_read_frame(input_.get(), packet_.get());
            if (read < 0) {
                avcodec_send_packet(decoder_.get(), nullptr);
                continue;
            }
            if (packet_->stream_index == stream_) {
                restarts = 0;
                avcodec_send_packet(decoder_.get(), packet_.get());
            }
            av_packet_unref(packet_.get());
        }
        return false;
    }

    void Accept() {
        scaler_ = sws_getCachedContext(
            scaler_, decoded_->width, decoded_->height, static_cast<AVPixelFormat>(decoded_->format),
            current_->width, current_->height, AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
        if (scaler_ == nullptr) ThrowAvFailure("cannot scale the input pictures");
        sws_scale(scaler_, decoded_->data, decoded_->linesize, 0, decoded_->height, current_->data,
                  current_->linesize);
        pending_ = false;
    }

    int fps_;
    InputPtr input_;
    int stream_ = -1;
    CodecContextPtr decoder_;
    FramePtr decoded_;
    PacketPtr packet_;
    FramePtr current_;
    SwsContext* scaler_ = nullptr;
    bool haveCurrent_ = false;
    bool pending_ = false;
    double pendingTime_ = 0;
    double lastTime_ = 0;
    double offset_ = 0;
};

CodecContextPtr OpenVideoEncoder(const VideoFormat& format) {
    const bool hevc = format.codec == VideoCodec::kHevc;
    const AVCodec* codec = avcodec_find_encoder_by_name(hevc ? "libx265" : "libx264");
    if (codec == nullptr) ThrowAvFailure(hevc ? "libx265 encoder missing" : "libx264 encoder missing");
    CodecContextPtr context(avcodec_alloc_context3(codec));
    context->width = format.width;
    context->height = format.height;
    context->pix_fmt = AV_PIX_FMT_YUV420P;
    context->time_base = {1, format.fps};
    context->framerate = {format.fps, 1};
    context->gop_size = format.fps;
    context->max_b_frames = 0;
    const std::string gop =
        "keyint=" + std::to_string(format.fps) + ":min-keyint=" + std::to_string(format.fps) + ":scenecut=0";
    av_opt_set(context->priv_data, "tune", "zerolatency", 0);
    if (hevc) {
        av_opt_set(context->priv_data, "preset", "ultrafast", 0);
        av_opt_set(context->priv_data, "crf", "28", 0);
        av_opt_set(context->priv_data, "x265-params",
                   (gop + ":bframes=0:open-gop=0:repeat-headers=1:log-level=error").c_str(), 0);
    } else {
        av_opt_set(context->priv_data, "preset", "veryfast", 0);
        av_opt_set(context->priv_data, "crf", "23", 0);
        av_opt_set(context->priv_data, "x264-params", (gop + ":bframes=0").c_str(), 0);
    }
    if (const int error = avcodec_open2(context.get(), codec, nullptr); error < 0) {
        ThrowAvFailure("cannot open the video encoder", error);
    }
    return context;
}

template <typename Sink>
void Drain(AVCodecContext* context, AVPacket* packet, Sink&& sink) {
    for (;;) {
        const int got = avcodec_receive_packet(context, packet);
        if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return;
        if (got < 0) ThrowAvFailure("encoding failed", got);
        sink(*packet);
        av_packet_unref(packet);
    }
}

}  // namespace

VideoLoop EncodeVideoLoop(const VideoFormat& format, int frameCount, const std::string& inputPath) {
    std::unique_ptr<PictureSource> source;
    if (inputPath.empty()) {
        source = std::make_unique<TestPattern>(frameCount);
    } else {
        source = std::make_unique<FilePictures>(inputPath, format.width, format.height, format.fps);
    }
    auto encoder = OpenVideoEncoder(format);
    FramePtr picture = AllocPicture(format.width, format.height);
    PacketPtr packet(av_packet_alloc());
    VideoLoop loop{format, {}};
    const auto collect = [&](const AVPacket& encoded) {
        const bool key = (encoded.flags & AV_PKT_FLAG_KEY) != 0;
        loop.units.push_back({NormaliseAccessUnit(format.codec, {encoded.data, size_t(encoded.size)}), key});
    };
    for (int index = 0; index < frameCount; ++index) {
        av_frame_make_writable(picture.get());
        source->Fill(picture.get(), index);
        DrawOverlay(picture.get(), index, format.fps);
        picture->pts = index;
        picture->pict_type = index % format.fps == 0 ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
        if (const int error = avcodec_send_frame(encoder.get(), picture.get()); error < 0) {
            ThrowAvFailure("encoding failed", error);
        }
        Drain(encoder.get(), packet.get(), collect);
    }
    avcodec_send_frame(encoder.get(), nullptr);
    Drain(encoder.get(), packet.get(), collect);

    if (static_cast<int>(loop.units.size()) != frameCount) ThrowAvFailure("the encoder lost pictures");
    for (int index = 0; index < frameCount; ++index) {
        const auto& unit = loop.units[index];
        if (unit.key != (index % format.fps == 0)) ThrowAvFailure("the encoder did not keep the GOP");
        if (unit.key) {
            const auto nals = SplitNalUnits(unit.data);
            if (nals.empty() || !IsParameterSet(format.codec, NalType(format.codec, nals.front()))) {
                ThrowAvFailure("a key frame lacks its parameter sets");
            }
        }
    }
    return loop;
}

namespace {

// A voice-like buzz (a gliding fundamental with falling harmonics) in syllables of 250 ms,
// silent in the last quarter of every second, and a short 1 kHz tick at each whole second.
std::vector<float> SpeechLikeSignal(int sampleRate, int seconds) {
    std::vector<float> samples(static_cast<size_t>(sampleRate) * seconds);
    double phase = 0;
    for (size_t i = 0; i < samples.size(); ++i) {
        const double t = static_cast<double>(i) / sampleRate;
        const double inSecond = t - std::floor(t);
        const double f0 = 140 + 25 * std::sin(2 * std::numbers::pi * 0.5 * t);
        phase += 2 * std::numbers::pi * f0 / sampleRate;
        double voice = 0;
        for (int k = 1; k <= 8; ++k) voice += std::sin(k * phase) / k;
        const double syllable = std::pow(std::sin(std::numbers::pi * std::fmod(t * 4, 1.0)), 2);
        double value = inSecond < 0.75 ? 0.25 * voice * syllable : 0;
        if (inSecond < 0.05) value += 0.3 * std::sin(2 * std::numbers::pi * 1000 * t);
        samples[i] = static_cast<float>(value);
    }
    return samples;
}

}  // namespace

uint8_t AudioPrefixByte(AudioCodec codec) {
    switch (codec) {
        case AudioCodec::kAlaw: return 0xD5;
        case AudioCodec::kUlaw: return 0xFF;
        default: return 0x00;
    }
}

AudioLoop EncodeAudioLoop(AudioCodec codec, int seconds) {
    AudioLoop loop;
    loop.codec = codec;
    if (codec == AudioCodec::kNone) return loop;
    const bool aac = codec == AudioCodec::kAac;
    const char* name = aac ? "aac" : codec == AudioCodec::kAlaw ? "pcm_alaw" : "pcm_mulaw";
    const AVCodec* encoderCodec = avcodec_find_encoder_by_name(name);
    if (encoderCodec == nullptr) ThrowAvFailure(std::string(name) + " encoder missing");
    CodecContextPtr encoder(avcodec_alloc_context3(encoderCodec));
    encoder->sample_rate = aac ? 16000 : 8000;
    encoder->sample_fmt = aac ? AV_SAMPLE_FMT_FLTP : AV_SAMPLE_FMT_S16;
    encoder->time_base = {1, encoder->sample_rate};
    av_channel_layout_default(&encoder->ch_layout, 1);
    if (aac) encoder->bit_rate = 32000;
    if (const int error = avcodec_open2(encoder.get(), encoderCodec, nullptr); error < 0) {
        ThrowAvFailure(std::string("cannot open the ") + name + " encoder", error);
    }
    loop.sample_rate = encoder->sample_rate;
    loop.samples_per_frame = aac ? encoder->frame_size : 160;  // G.711: 20 ms frames

    const auto signal = SpeechLikeSignal(loop.sample_rate, seconds);
    FramePtr frame(av_frame_alloc());
    PacketPtr packet(av_packet_alloc());
    const auto collect = [&](const AVPacket& encoded) {
        std::vector<uint8_t> data(kAudioPrefixSize + static_cast<size_t>(encoded.size));
        std::fill_n(data.begin(), kAudioPrefixSize, AudioPrefixByte(codec));
        std::copy_n(encoded.data, encoded.size, data.begin() + kAudioPrefixSize);
        loop.frames.push_back(std::move(data));
    };
    for (size_t start = 0; start + loop.samples_per_frame <= signal.size(); start += loop.samples_per_frame) {
        frame->nb_samples = loop.samples_per_frame;
        frame->format = encoder->sample_fmt;
        frame->sample_rate = encoder->sample_rate;
        av_channel_layout_copy(&frame->ch_layout, &encoder->ch_layout);
        if (const int error = av_frame_get_buffer(frame.get(), 0); error < 0) {
            ThrowAvFailure("cannot allocate sound", error);
        }
        for (int i = 0; i < loop.samples_per_frame; ++i) {
            const float value = signal[start + i];
            if (aac) {
                reinterpret_cast<float*>(frame->data[0])[i] = value;
            } else {
                reinterpret_cast<int16_t*>(frame->data[0])[i] = static_cast<int16_t>(value * 32767);
            }
        }
        frame->pts = static_cast<int64_t>(start);
        if (const int error = avcodec_send_frame(encoder.get(), frame.get()); error < 0) {
            ThrowAvFailure("encoding sound failed", error);
        }
        av_frame_unref(frame.get());
        Drain(encoder.get(), packet.get(), collect);
    }
    avcodec_send_frame(encoder.get(), nullptr);
    Drain(encoder.get(), packet.get(), collect);
    return loop;
}

namespace {

// Runs `make` once per key; callers that come while it runs wait for its result.
template <typename Key, typename Value, typename Make>
std::shared_ptr<const Value> MakeOnce(std::mutex& mutex,
                                      std::map<Key, std::shared_future<std::shared_ptr<const Value>>>& cache,
                                      const Key& key, Make make) {
    std::promise<std::shared_ptr<const Value>> promise;
    std::shared_future<std::shared_ptr<const Value>> result;
    bool first = false;
    {
        std::lock_guard lock(mutex);
        auto [entry, inserted] = cache.try_emplace(key);
        if (inserted) entry->second = promise.get_future().share();
        result = entry->second;
        first = inserted;
    }
    if (first) {
        try {
            promise.set_value(std::make_shared<const Value>(make()));
        } catch (...) {
            promise.set_exception(std::current_exception());
        }
    }
    return result.get();
}

}  // namespace

std::shared_ptr<const VideoLoop> MediaLibrary::Video(const VideoFormat& format) {
    return MakeOnce(mutex_, video_, format, [&] {
        return EncodeVideoLoop(format, options_.loop_seconds * format.fps, options_.input_path);
    });
}

std::shared_ptr<const AudioLoop> MediaLibrary::Audio(AudioCodec codec) {
    return MakeOnce(mutex_, audio_, codec, [&] { return EncodeAudioLoop(codec, options_.loop_seconds); });
}

}  // namespace camsim
