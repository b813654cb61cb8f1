// The P2P session of a stream source and its commands on channel 0: the stream request, its
// stop, and the remote-playback pause. Commands never interleave (one lock), and Interrupt closes
// the session from another thread so that whatever blocks on it returns at once.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include "Pallox.h"

namespace pallox {

class StreamSession {
public:
    enum OpenResult : int {
        kOpened = 1,
        kRefused = -1,    // "result" not 0, or missing
        kNoSession = -3,  // connect or check failed, or interrupted
        kSendFailed = -5,
        kNoReply = -6,  // no reply, or not JSON
    };

    // params: the client's start record (terminated strings); startTime: remote playback only.
    StreamSession(const ClientStartParams& params, bool remotePlayback, std::string startTime);
    ~StreamSession();

    OpenResult Open();
    // After an Open that failed for another reason than a refusal: why (NET_LINK_*).
    uint32_t LinkFailure() const { return linkFailure_; }
    // Stops the stream on the device and closes the session.
    void Close();
    // Closes the session at once, without a command, waking blocked reads; later Opens fail
    // until Resume.
    void Interrupt();
    // Remote playback: brings the device to paused or playing, sending the toggle command only
    // when its state differs. 1 on success (or nothing to do), 0 when the command failed.
    int SetPaused(bool paused);
    bool DevicePaused();

    // The session handle for the receivers' reads; -1 when closed.
    int Handle();
    // The open session runs through one of the service's relay servers.
    bool Relayed();

private:
    // 0, or the OpenResult of the failure with its reason in *failure.
    int SendAndCheck(const std::string& command, int* result, uint32_t* failure = nullptr);

    const ClientStartParams& params_;
    const bool remotePlayback_;
    const std::string startTime_;

    std::mutex commandLock_;  // one command and its reply at a time
    std::mutex handleLock_;
    int handle_ = -1;
    bool interrupted_ = false;
    bool devicePaused_ = false;
    bool relayed_ = false;
    uint32_t linkFailure_ = 0;  // Open's own
};

}  // namespace pallox
