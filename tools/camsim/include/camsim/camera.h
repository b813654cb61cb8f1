// One simulated camera: its configuration, its state (shared by all its sessions, under one
// lock), its faults, and the sessions it serves. Tests drive it through Serve() with their
// own links or through a Simulator, and read back what it received.
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "camsim/camera_state.h"
#include "camsim/clock.h"
#include "camsim/faults.h"
#include "camsim/link.h"
#include "camsim/media.h"
#include "camsim/sdcard.h"
#include "camsim/settings.h"

namespace camsim {

class Session;

class Camera {
public:
    // utc_now_s: the camera's clock at construction (seconds since 1970, UTC); default: now.
    Camera(CameraConfig config, MediaLibrary& media, Clock& clock, const FaultSettings& faults = {},
           std::optional<int64_t> utcNowS = std::nullopt);
    ~Camera();
    Camera(const Camera&) = delete;
    Camera& operator=(const Camera&) = delete;

    const CameraConfig& Config() const { return config_; }
    Faults& InjectedFaults() { return faults_; }

    // Takes over a client session and serves it on threads of its own until it ends.
    void Serve(std::unique_ptr<DeviceLink> link);
    void CloseSessions();
    int OpenSessions();

    // Runs `read` on the state under the camera's lock.
    template <typename Read>
    auto Inspect(Read&& read) const {
        std::lock_guard lock(mutex_);
        return read(state_);
    }
    // Waits (bounded by timeout_ms of real time) until `ready` holds for the state; the state
    // is checked on every change. True when it held.
    bool WaitFor(const std::function<bool(const CameraState&)>& ready, int timeoutMs) const;

private:
    friend class Session;
    // Changes the state under the lock and wakes WaitFor.
    template <typename Change>
    auto Update(Change&& change) {
        std::lock_guard lock(mutex_);
        struct Notify {
            std::condition_variable& changed;
            ~Notify() { changed.notify_all(); }
        } notify{changed_};
        return change(state_);
    }

    const CameraConfig config_;
    const std::vector<SettingsGroup> table_;
    const SdCard sd_;
    MediaLibrary& media_;
    Clock& clock_;
    Faults faults_;

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    CameraState state_;

    std::mutex sessionsMutex_;
    std::vector<std::unique_ptr<Session>> sessions_;
    uint64_t sessionsServed_ = 0;  // guarded by sessionsMutex_
};

}  // namespace camsim
