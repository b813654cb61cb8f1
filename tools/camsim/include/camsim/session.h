// One client session of a camera: reads commands on channel 0, answers them through
// HandleCommand, and runs the media and transfer workers the commands start.
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>

#include "camsim/commands.h"
#include "camsim/faults.h"
#include "camsim/link.h"

namespace camsim {

class Camera;

class Session {
public:
    // id: unique among the camera's sessions.
    Session(Camera& camera, std::unique_ptr<DeviceLink> link, uint64_t id);
    // Closes the link and waits for every worker.
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    bool Finished() const { return finished_; }
    void Close() { link_->Close(); }

private:
    void RunCommands(std::stop_token stop);
    bool SendReply(uint32_t code, const std::string& reply, int stall, MessageFault fault,
                   std::stop_token stop);
    void Apply(Effect effect);

    void StreamLive(std::stop_token stop, effect::StartLive live);
    // `skipping`: the worker drops pictures until the next key frame (a slow viewer).
    bool SendVideo(const std::vector<uint8_t>& data, bool key, uint16_t codec, uint32_t timestamp,
                   int channel, bool& skipping);
    void PlayRecordings(std::stop_token stop, effect::StartPlayback playback);
    bool WaitWhilePaused(std::stop_token stop);
    void ReceiveTalk(std::stop_token stop);
    void ReceiveUpload(std::stop_token stop, effect::ReceiveUpload upload);
    void SendDownload(std::stop_token stop, effect::SendDownload download);
    void WriteUpload(const std::string& name);

    Camera& camera_;
    const std::unique_ptr<DeviceLink> link_;
    SessionState state_;
    std::atomic<bool> finished_{false};

    std::mutex pauseMutex_;
    std::condition_variable_any pauseChanged_;
    bool paused_ = false;

    // Workers; declared last so that they end before the members they use.
    std::jthread live_;
    std::jthread playback_;
    std::jthread talk_;
    std::jthread upload_;
    std::jthread download_;
    std::jthread dropper_;
    std::jthread commands_;
};

}  // namespace camsim
