// The two reader threads of a streaming P2P source. The video receiver reads video (and, in a
// remote playback, the sound mixed into its channel), learns codec, size and frame rate, feeds
// the display's conduit (a remote playback's frames with their timestamps, its position counted
// from the first frame of each connection) and the recordings, and reports a lost stream. The
// audio receiver reads the live sound channel. One connection per run of a thread; the source
// restarts them.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "jthread.h"
#include "media_frame.h"
#include "wintypes.h"

namespace pallox {

struct SourceClient;
class StreamSession;
class ConnectionFormat;

struct ReceiverContext {
    const SourceClient& client;
    bool deviceRecording;  // else a live stream
    StreamSession& stream;
    ConnectionFormat& format;
    HANDLE lostEvent;
};

// Sound of either receiver: learns the codec, queues the sound of the audible client, records.
class AudioFrameHandler {
public:
    explicit AudioFrameHandler(ReceiverContext& context) : context_(context) {}
    void Reset() { first_ = true; }
    void Handle(const MediaFrameInfo& info, const uint8_t* data, uint32_t length, const JThread& owner);

private:
    ReceiverContext& context_;
    bool first_ = true;
    uint32_t previous_ = 0;
};

// A reader thread of one connection; Stop waits for its end.
class MediaReceiver : public JThread {
public:
    explicit MediaReceiver(ReceiverContext& context) : context_(context), audio_(context) {}
    ~MediaReceiver() override = default;
    void Stop() {
        RequestStop();
        Wait();
    }

protected:
    ReceiverContext& context_;
    AudioFrameHandler audio_;
};

class VideoReceiver final : public MediaReceiver {
public:
    static constexpr uint32_t kMaxFrame = 0x100000;

    using MediaReceiver::MediaReceiver;
    ~VideoReceiver() override { Stop(); }

private:
    void* Thread() override;
};

class AudioReceiver final : public MediaReceiver {
public:
    static constexpr int kBufferSize = 4096;

    using MediaReceiver::MediaReceiver;
    ~AudioReceiver() override { Stop(); }

private:
    void* Thread() override;
};

}  // namespace pallox
