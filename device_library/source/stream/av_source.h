// Stream sources: the worker behind a client that obtains its media. CAVSource_TUTK streams a
// live channel or a playback of the device's recordings over a P2P session, reports the state
// events of the client, and reconnects after a loss.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "Pallox.h"
#include "client_events.h"
#include "jthread.h"
#include "play_control.h"
#include "stream_description.h"
#include "winclock.h"
#include "wintypes.h"

namespace pallox {

class CIConduit;
class ClientRecorder;
class DisplayConsumer;

// What a source works on of its client.
struct SourceClient {
    NET_CLIENT handle;  // how the shared sound path knows the client
    const ClientStartParams& params;
    px::Clock& clock;
    ClientEvents& events;
    StreamDescription& stream;
    PlayControl& play;
    CIConduit& video;  // the display's frames
    ClientRecorder& recorder;
    DisplayConsumer& display;
};

class CAVSource : protected JThread {
public:
    explicit CAVSource(const SourceClient& client) : client_(client) {}
    ~CAVSource() override = default;

    // Creates what the thread needs; false when something cannot be created.
    virtual bool Open() = 0;
    bool StartThread() { return Start() == 0; }
    // Ends the thread and the client's recordings, then sends the stop notice (event 1/3).
    virtual void Stop() = 0;
    // Remote playback pause; 1 when done (or nothing to do).
    virtual int SetDevicePaused(bool paused) = 0;
    // The host changed a play field (speed, pause, step, seek): a source that paces looks again.
    virtual void PlayChanged() {}
    // NET_KEGetP2PMode: 1 for a session through a relay server (and for files), else 0.
    virtual int P2PMode() const = 0;
    // When the current stream began streaming, on the client's clock (0 before any).
    virtual uint64_t StreamingSinceMs() const { return 0; }

protected:
    const SourceClient client_;
};

class StreamSession;
class ConnectionFormat;
class VideoReceiver;
class AudioReceiver;
struct ReceiverContext;

class CAVSource_TUTK final : public CAVSource {
public:
    // A stop waits this long for the stream to end in order (the device told to stop) before it
    // closes the session under the threads.
    static constexpr DWORD kOrderlyStopMs = 2000;

    // startTime: a device's recording only ("start_time" of the request).
    CAVSource_TUTK(const SourceClient& client, ClientKind kind, std::string startTime);
    ~CAVSource_TUTK() override;

    bool Open() override;
    void Stop() override;
    int SetDevicePaused(bool paused) override;
    int P2PMode() const override { return relayed_.load() ? 1 : 0; }
    uint64_t StreamingSinceMs() const override { return streamingSinceMs_.load(); }

private:
    void* Thread() override;
    void EndConnection();
    // Ends the thread (cutting a connection attempt at once, a running stream after a grace).
    void Halt();

    const ClientKind kind_;
    const std::string startTime_;
    std::unique_ptr<StreamSession> stream_;
    std::unique_ptr<ConnectionFormat> format_;
    std::unique_ptr<ReceiverContext> context_;
    std::unique_ptr<VideoReceiver> video_;
    std::unique_ptr<AudioReceiver> audio_;
    HANDLE stopEvent_ = 0;
    HANDLE lostEvent_ = 0;
    std::atomic<bool> streaming_{false};
    std::atomic<bool> relayed_{false};
    std::atomic<uint64_t> streamingSinceMs_{0};
    bool stopped_ = false;
};

}  // namespace pallox
