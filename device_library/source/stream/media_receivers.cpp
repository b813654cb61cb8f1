#include "media_receivers.h"

#include <algorithm>
#include <memory>

#include "av_source.h"
#include "buffer_conduit.h"
#include "client_recorder.h"
#include "connection_format.h"
#include "display_consumer.h"
#include "ke_trans.h"
#include "parameter_sets.h"
#include "shared_audio.h"
#include "stream_session.h"
#include "winsync.h"

namespace pallox {

namespace {

// Receivers keep about this much queued for the display and the sound thread.
constexpr uint64_t kQueuedMsLimit = 500;
// Sound older than this many queued bytes is dropped rather than delayed.
constexpr uint32_t kAudioBacklogLimit = 3072;

// Puts a frame once the consumer has caught up (queuedMs() within the limit); false when the
// receiver is stopped first.
template <typename QueuedMs>
bool PutPaced(CIConduit& conduit, QueuedMs queuedMs, const uint8_t* data, uint32_t length, uint32_t value,
              uint32_t flag, const JThread& owner) {
    while (!owner.IsStopRequested()) {
        if (queuedMs() <= kQueuedMsLimit && conduit.PutFrame(data, length, value, flag)) return true;
        Sleep(10);
    }
    return false;
}

// The video the display has yet to show, in ms. Live frames carry the ms since the previous frame,
// which the conduit sums; the frames of a device's recording carry their timestamps instead, so
// their queue is counted in frames at the stream's rate.
uint64_t QueuedVideoMs(const ReceiverContext& context) {
    CIConduit& conduit = context.client.video;
    if (!context.deviceRecording) return conduit.BufferedMs();
    const unsigned rate = std::max<unsigned>(context.client.stream.frameRate.load(), 1);
    return uint64_t(conduit.FrameCount()) * 1000 / rate;
}

}  // namespace

void AudioFrameHandler::Handle(const MediaFrameInfo& info, const uint8_t* data, uint32_t length,
                               const JThread& owner) {
    const SourceClient& client = context_.client;
    StreamDescription& stream = client.stream;
    const bool firstOfConnection = first_;
    first_ = false;
    if (stream.audioCodec.load() == 0) {
        stream.audioCodec.store(AudioCodecByte(info.codec));
        stream.audioRateIndex.store(info.AudioRateIndex());
        client.recorder.StreamInfoChanged();
    }
    if (firstOfConnection) {
        previous_ = info.timestamp;
        if (context_.format.AudioDiffers(stream.audioCodec.load())) client.recorder.CutForFormatChange();
    }
    SharedAudio& audio = SharedAudio::Instance();
    if (const uint32_t tag = audio.TagFor(client.handle)) {
        if (audio.Conduit().BytesStored() > kAudioBacklogLimit) audio.Conduit().Clear();
        uint32_t interval = TimestampInterval(previous_, info.timestamp);
        PutPaced(
            audio.Conduit(), [&] { return audio.Conduit().BufferedMs(); }, data, length, interval, tag,
            owner);
    }
    previous_ = info.timestamp;
    client.recorder.OnAudioFrame(info, data, length);
}

void* VideoReceiver::Thread() {
    ThreadStarted();
    const SourceClient& client = context_.client;
    StreamDescription& stream = client.stream;
    const bool deviceRecording = context_.deviceRecording;
    // Uninitialised: only the pages the largest frame so far filled become resident.
    std::unique_ptr<uint8_t[]> buffer;
    try {
        buffer = std::make_unique_for_overwrite<uint8_t[]>(kMaxFrame);
    } catch (const std::bad_alloc&) {
        SetEvent(context_.lostEvent);
        return nullptr;
    }
    stream.videoCodec.store(0);
    audio_.Reset();
    FrameRateEstimate timing;
    bool firstKeyFrame = true, rateFromStream = false;
    const int channel = deviceRecording ? kChannelPlayback : kChannelVideo;
    char* data = reinterpret_cast<char*>(buffer.get());

    while (!IsStopRequested()) {
        uint8_t infoBytes[kMediaFrameInfoSize];
        uint32_t code = 0;
        int length = ReadMediaFrame(context_.stream.Handle(), channel, &code, data, kMaxFrame, infoBytes);
        if (length == kErrFrameTooLarge) continue;  // dropped whole: the channel is still in step
        if (length < 0) {                           // a lost session, or a channel out of step: reconnect
            SetEvent(context_.lostEvent);
            break;
        }
        const MediaFrameInfo info = ParseMediaFrameInfo(infoBytes);
        const auto size = static_cast<uint32_t>(length);
        if (code == kMediaCodeAudio) {
            if (deviceRecording) audio_.Handle(info, buffer.get(), size, *this);
            continue;
        }
        if (stream.videoCodec.load() == 0) {
            stream.videoCodec.store(VideoCodecByte(info.codec));
            // Each connection requests the recording anew: its position counts from here.
            if (deviceRecording) client.play.baseTimestamp.store(info.timestamp);
            if (!client.display.OpenDecoder(stream.videoCodec.load()) || !client.display.Start()) {
                SetEvent(context_.lostEvent);
                break;
            }
        }
        if (info.IsKeyFrame()) {
            PictureFormat picture{stream.width.load(), stream.height.load(), 0};
            const bool parsed = ReadPictureFormat(buffer.get(), size,
                                                  stream.videoCodec.load() == record::kVideoHevc, &picture);
            // A file of the previous format ends before the stream description takes this one.
            if (firstKeyFrame) {
                firstKeyFrame = false;
                if (context_.format.VideoDiffers(stream.videoCodec.load(), picture.width, picture.height))
                    client.recorder.CutForFormatChange();
            }
            if (parsed) {
                bool changed = picture.width != stream.width.load() || picture.height != stream.height.load();
                stream.width.store(picture.width);
                stream.height.store(picture.height);
                if (picture.frameRate) {
                    rateFromStream = true;
                    changed |= stream.frameRate.exchange(picture.frameRate) != picture.frameRate;
                }
                if (changed) client.recorder.StreamInfoChanged();
            }
        }

        // A device's recording passes each frame's timestamp, from which the display tells the
        // position; a live stream the interval that its jitter gate sums.
        if (deviceRecording && client.play.playState.load() == kStepping) {
            client.video.WriteSpool(buffer.get(), size, info.timestamp);
            timing.Pass(info.timestamp);
        } else {
            const FrameRateEstimate::Step step = timing.Next(info.timestamp);
            if (step.rate) {
                client.display.SetFrameRate(step.rate);
                if (!rateFromStream &&
                    stream.frameRate.exchange(static_cast<uint16_t>(step.rate)) != step.rate)
                    client.recorder.StreamInfoChanged();
            }
            const uint32_t value = deviceRecording ? info.timestamp : step.interval;
            PutPaced(
                client.video, [&] { return QueuedVideoMs(context_); }, buffer.get(), size, value,
                step.renewed ? 1 : 0, *this);
        }
        client.recorder.OnVideoFrame(info, buffer.get(), size);
    }
    return nullptr;
}

void* AudioReceiver::Thread() {
    ThreadStarted();
    if (context_.deviceRecording) return nullptr;  // its sound comes with the video
    context_.client.stream.audioCodec.store(0);
    audio_.Reset();
    std::vector<uint8_t> buffer(kBufferSize);
    while (!IsStopRequested()) {
        uint8_t infoBytes[kMediaFrameInfoSize];
        uint32_t code = 0;
        int length = ReadMediaFrame(context_.stream.Handle(), kChannelAudio, &code,
                                    reinterpret_cast<char*>(buffer.data()), kBufferSize, infoBytes);
        if (length == kErrFrameTooLarge) continue;  // drained
        if (length == kErrLostSync) {               // no later read finds a message boundary again
            SetEvent(context_.lostEvent);
            break;
        }
        if (length < 0) {
            Sleep(100);
            continue;
        }
        if (code == 0) {
            Sleep(10);
            continue;
        }
        if (length == 0) break;
        audio_.Handle(ParseMediaFrameInfo(infoBytes), buffer.data(), static_cast<uint32_t>(length), *this);
    }
    return nullptr;
}

}  // namespace pallox
