// Stream sources: the worker behind a client that obtains its media. CAVSource_TUTK streams a
// live channel or a playback of the device's recordings over a P2P session, reports the state
// events of the client, and reconnects after a loss.
#pragma once

#include <atomic>
#include <memory>

#include "jthread.h"
#include "wintypes.h"

namespace pallox {

struct ClientSession;

class CAVSource : protected JThread {
public:
    explicit CAVSource(ClientSession& client) : client_(client) {}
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

protected:
    ClientSession& client_;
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

    explicit CAVSource_TUTK(ClientSession& client);
    ~CAVSource_TUTK() override;

    bool Open() override;
    void Stop() override;
    int SetDevicePaused(bool paused) override;

private:
    void* Thread() override;
    void EndConnection();
    // Ends the thread (cutting a connection attempt at once, a running stream after a grace).
    void Halt();

    std::unique_ptr<StreamSession> stream_;
    std::unique_ptr<ConnectionFormat> format_;
    std::unique_ptr<ReceiverContext> context_;
    std::unique_ptr<VideoReceiver> video_;
    std::unique_ptr<AudioReceiver> audio_;
    HANDLE stopEvent_ = 0;
    HANDLE lostEvent_ = 0;
    std::atomic<bool> streaming_{false};
    bool stopped_ = false;
};

}  // namespace pallox
