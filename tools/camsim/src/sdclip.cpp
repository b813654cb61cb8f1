/*
 * Writes and reads the AVI clips that stand for SD card recordings, using the FFmpeg libraries.
 * WriteSdClip repeats short loops of coded video and audio until the wanted length is reached,
 * without coding anything again. ClipReader goes the other way: it opens a clip, optionally seeks,
 * and hands out one packet at a time in the form the camera protocol sends. Audio frames carry a
 * prefix of kAudioPrefixSize bytes in memory but not in the file, so the writer strips it and the
 * reader puts it back.
 */
#include "camsim/sdclip.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "av_failure.h"
#include "camsim/annexb.h"
#include "camsim/sdcard.h"

extern "C" {
#include <libavcodec/bsf.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

namespace camsim {
namespace {

// Frees the output context on every way out, exceptions included. avformat_free_context does not
// close the file, so that has to happen first; pb is still null when opening the file failed.
struct OutputClose {
    void operator()(AVFormatContext* format) const {
        if (format->pb != nullptr) avio_closep(&format->pb);
        avformat_free_context(format);
    }
};

AVCodecID AudioCodecId(AudioCodec codec) {
    switch (codec) {
        case AudioCodec::kAlaw: return AV_CODEC_ID_PCM_ALAW;
        case AudioCodec::kUlaw: return AV_CODEC_ID_PCM_MULAW;
        case AudioCodec::kAac: return AV_CODEC_ID_AAC;
        case AudioCodec::kNone: break;
    }
    return AV_CODEC_ID_NONE;
}

// AudioSpecificConfig of AAC-LC, 16 kHz, mono: object type 2, frequency index 8, channels 1.
constexpr uint8_t kAacConfig[2] = {0x14, 0x08};

}  // namespace

std::string WriteSdClip(const std::string& folder, const CivilTime& start, int seconds, int kind,
                        const VideoLoop& video, const AudioLoop& audio) {
    const std::string name = RecordingName(start, seconds, kind);
    const std::string path = (std::filesystem::path(folder) / name).string();
    AVFormatContext* raw = nullptr;
    if (const int error = avformat_alloc_output_context2(&raw, nullptr, "avi", path.c_str()); error < 0) {
        ThrowAvFailure("cannot create " + path, error);
    }
    std::unique_ptr<AVFormatContext, OutputClose> output(raw);

    AVStream* videoStream = avformat_new_stream(raw, nullptr);
    // Only a wish until the header is written: the muxer may choose another time base, which is
    // why write below converts every timestamp.
    videoStream->time_base = {1, video.format.fps};
    auto* vpar = videoStream->codecpar;
    vpar->codec_type = AVMEDIA_TYPE_VIDEO;
    const bool hevc = video.format.codec == VideoCodec::kHevc;
    vpar->codec_id = hevc ? AV_CODEC_ID_HEVC : AV_CODEC_ID_H264;
    // The muxer knows no tag of its own for HEVC.
    vpar->codec_tag = hevc ? MKTAG('H', 'E', 'V', 'C') : MKTAG('H', '2', '6', '4');
    vpar->width = video.format.width;
    vpar->height = video.format.height;

    AVStream* audioStream = nullptr;
    // Without audio the stream stays null, which later makes audioFrames 0 and skips the sound
    // loop.
    if (audio.codec != AudioCodec::kNone && !audio.frames.empty()) {
        audioStream = avformat_new_stream(raw, nullptr);
        audioStream->time_base = {1, audio.sample_rate};
        auto* apar = audioStream->codecpar;
        apar->codec_type = AVMEDIA_TYPE_AUDIO;
        apar->codec_id = AudioCodecId(audio.codec);
        apar->sample_rate = audio.sample_rate;
        av_channel_layout_default(&apar->ch_layout, 1);
        apar->frame_size = audio.samples_per_frame;
        if (audio.codec == AudioCodec::kAac) {
            // The context frees extradata with FFmpeg's own allocator, so it has to come from
            // there; the library also requires zeroed padding behind it.
            apar->extradata =
                static_cast<uint8_t*>(av_mallocz(sizeof kAacConfig + AV_INPUT_BUFFER_PADDING_SIZE));
            std::copy(std::begin(kAacConfig), std::end(kAacConfig), apar->extradata);
            apar->extradata_size = sizeof kAacConfig;
        } else {
            // A-law and u-law take one byte per mono sample.
            apar->bits_per_coded_sample = 8;
            apar->block_align = 1;
        }
    }

    if (const int error = avio_open(&raw->pb, path.c_str(), AVIO_FLAG_WRITE); error < 0) {
        ThrowAvFailure("cannot write " + path, error);
    }
    if (const int error = avformat_write_header(raw, nullptr); error < 0) {
        ThrowAvFailure("cannot write " + path, error);
    }

    AVPacket* packet = av_packet_alloc();
    // Sends one packet. av_interleaved_write_frame takes over the data and leaves the packet
    // blank, so the same packet serves for the next call. On failure the packet is freed before
    // the throw, since nothing else owns it.
    const auto write = [&](AVStream* stream, const uint8_t* data, size_t size, int64_t pts, int64_t duration,
                           bool key, AVRational timeBase) {
        av_new_packet(packet, static_cast<int>(size));
        std::copy(data, data + size, packet->data);
        packet->stream_index = stream->index;
        packet->pts = packet->dts = av_rescale_q(pts, timeBase, stream->time_base);
        packet->duration = av_rescale_q(duration, timeBase, stream->time_base);
        packet->flags = key ? AV_PKT_FLAG_KEY : 0;
        const int error = av_interleaved_write_frame(output.get(), packet);
        if (error < 0) {
            av_packet_free(&packet);
            ThrowAvFailure("cannot write " + path, error);
        }
    };
    // Whole frames only: 10 seconds at 8000 Hz with 160 samples per frame give 500 audio frames,
    // while 16000 Hz with 1024 samples gives 156, a little short of the end.
    const int64_t frames = int64_t{seconds} * video.format.fps;
    const int64_t audioFrames =
        audioStream ? int64_t{seconds} * audio.sample_rate / audio.samples_per_frame : 0;
    const AVRational videoBase{1, video.format.fps};
    const AVRational audioBase{1, audio.sample_rate > 0 ? audio.sample_rate : 1};
    int64_t nextAudio = 0;
    for (int64_t n = 0; n < frames; ++n) {
        // Sound up to this picture's time goes first, keeping the file interleaved.
        while (nextAudio < audioFrames &&
               av_compare_ts(nextAudio * audio.samples_per_frame, audioBase, n, videoBase) <= 0) {
            const auto& frame = audio.frames[nextAudio % audio.frames.size()];
            write(audioStream, frame.data() + kAudioPrefixSize, frame.size() - kAudioPrefixSize,
                  nextAudio * audio.samples_per_frame, audio.samples_per_frame, true, audioBase);
            ++nextAudio;
        }
        const auto& unit = video.units[n % video.units.size()];
        write(videoStream, unit.data.data(), unit.data.size(), n, 1, unit.key, videoBase);
    }
    av_packet_free(&packet);
    // Has to run while the file is still open; OutputClose closes it only when the function
    // returns.
    if (const int error = av_write_trailer(output.get()); error < 0)
        ThrowAvFailure("cannot finish " + path, error);
    return name;
}

// The FFmpeg objects of one reader. The free functions accept null pointers, so the destructor
// also cleans up after a constructor that threw halfway.
struct ClipReader::State {
    AVFormatContext* input = nullptr;
    AVBSFContext* to_annexb = nullptr;
    AVPacket* packet = av_packet_alloc();
    int video = -1;
    // Stays -1 when there is no usable audio; no packet has that stream index, so Next passes over
    // such sound.
    int audio = -1;

    ~State() {
        av_bsf_free(&to_annexb);
        av_packet_free(&packet);
        avformat_close_input(&input);
    }
};

// Throws when the clip cannot be opened or has no H.264 or HEVC video. Audio of an unknown codec
// is not an error: the clip then plays without sound.
ClipReader::ClipReader(const std::string& path) : state_(std::make_unique<State>()) {
    if (const int error = avformat_open_input(&state_->input, path.c_str(), nullptr, nullptr); error < 0) {
        ThrowAvFailure("cannot open " + path, error);
    }
    if (const int error = avformat_find_stream_info(state_->input, nullptr); error < 0) {
        ThrowAvFailure("cannot read " + path, error);
    }
    state_->video = av_find_best_stream(state_->input, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (state_->video < 0) ThrowAvFailure(path + " has no video");
    const auto* vpar = state_->input->streams[state_->video]->codecpar;
    if (vpar->codec_id == AV_CODEC_ID_HEVC) {
        videoCodec_ = VideoCodec::kHevc;
    } else if (vpar->codec_id != AV_CODEC_ID_H264) {
        ThrowAvFailure(path + " holds neither H.264 nor HEVC");
    }
    // Length-prefixed video (extradata in avcC/hvcC form, first byte 1) becomes Annex-B.
    if (vpar->extradata_size > 0 && vpar->extradata[0] == 1) {
        const AVBitStreamFilter* filter =
            av_bsf_get_by_name(videoCodec_ == VideoCodec::kHevc ? "hevc_mp4toannexb" : "h264_mp4toannexb");
        if (filter == nullptr || av_bsf_alloc(filter, &state_->to_annexb) < 0)
            ThrowAvFailure("no Annex-B filter");
        // The filter reads its input parameters and time base in av_bsf_init, so both are set
        // before that call.
        avcodec_parameters_copy(state_->to_annexb->par_in, vpar);
        state_->to_annexb->time_base_in = state_->input->streams[state_->video]->time_base;
        if (av_bsf_init(state_->to_annexb) < 0) ThrowAvFailure("cannot convert the video of " + path);
    }
    const int audio = av_find_best_stream(state_->input, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (audio >= 0) {
        switch (state_->input->streams[audio]->codecpar->codec_id) {
            case AV_CODEC_ID_PCM_ALAW: audioCodec_ = AudioCodec::kAlaw; break;
            case AV_CODEC_ID_PCM_MULAW: audioCodec_ = AudioCodec::kUlaw; break;
            case AV_CODEC_ID_AAC: audioCodec_ = AudioCodec::kAac; break;
            default: break;
        }
        if (audioCodec_ != AudioCodec::kNone) state_->audio = audio;
    }
}

ClipReader::~ClipReader() = default;

// Lands on a key frame at or before the wanted time, so the next packets can be earlier than ms.
// With a time base of 1/25, 2000 ms becomes 50.
void ClipReader::Seek(int64_t ms) {
    const AVStream* stream = state_->input->streams[state_->video];
    const int64_t target = av_rescale_q(ms, {1, 1000}, stream->time_base);
    av_seek_frame(state_->input, state_->video, target, AVSEEK_FLAG_BACKWARD);
    // Drops what the filter still holds from the old position.
    if (state_->to_annexb != nullptr) av_bsf_flush(state_->to_annexb);
}

// Returns the next video or audio packet in file order, or nullopt at the end of the file and also
// on a read error.
std::optional<ClipReader::Packet> ClipReader::Next() {
    AVPacket* packet = state_->packet;
    for (;;) {
        // The filter is emptied before more is read, as one packet put in need not give exactly
        // one out.
        if (state_->to_annexb != nullptr && av_bsf_receive_packet(state_->to_annexb, packet) == 0) {
            break;
        }
        if (av_read_frame(state_->input, packet) < 0) return std::nullopt;
        if (packet->stream_index == state_->video && state_->to_annexb != nullptr) {
            // The filter takes over the packet's data; the converted picture comes out at the top
            // of the loop.
            av_bsf_send_packet(state_->to_annexb, packet);
            continue;
        }
        if (packet->stream_index == state_->video || packet->stream_index == state_->audio) break;
        // av_read_frame does not release the old data, so packets of other streams are released
        // here.
        av_packet_unref(packet);
    }
    const AVStream* stream = state_->input->streams[packet->stream_index];
    Packet out;
    out.video = packet->stream_index == state_->video;
    out.key = (packet->flags & AV_PKT_FLAG_KEY) != 0;
    // A packet without a presentation time falls back to its decoding time, and to 0 when it has
    // neither.
    const int64_t pts = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
    out.ms = pts == AV_NOPTS_VALUE ? 0 : av_rescale_q(pts, stream->time_base, {1, 1000});
    const std::span<const uint8_t> data(packet->data, static_cast<size_t>(packet->size));
    if (out.video) {
        // The result owns its bytes, so the packet can be released below although data points into
        // it.
        out.data = NormaliseAccessUnit(videoCodec_, data);
    } else {
        out.data.resize(kAudioPrefixSize + data.size());
        std::fill_n(out.data.begin(), kAudioPrefixSize, AudioPrefixByte(audioCodec_));
        std::copy(data.begin(), data.end(), out.data.begin() + kAudioPrefixSize);
    }
    av_packet_unref(packet);
    return out;
}

}  // namespace camsim
