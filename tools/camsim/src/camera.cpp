/*
 * Builds the camera's state from its configuration and gives each incoming link a Session of its
 * own. Finished sessions are dropped when the next link arrives or the open ones are counted.
 * sessionsMutex_ guards the session list, mutex_ the state that WaitFor watches.
 */
#include "camsim/camera.h"

#include <chrono>

#include "camsim/session.h"

namespace camsim {

Camera::Camera(CameraConfig config, MediaLibrary& media, Clock& clock, const FaultSettings& faults,
               std::optional<int64_t> utcNowS)
    : config_(std::move(config)),
      table_(BuildSettingsTable(config_)),
      sd_(config_.sd_folder, config_.sd_name_prefix),
      media_(media),
      clock_(clock),
      faults_(faults),
      state_(FactoryState(config_)) {
    const int64_t now = utcNowS.value_or(
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count());
    // Makes clock seconds plus utc_offset_s equal UTC at the start, wherever the clock itself
    // begins.
    state_.utc_offset_s = now - clock_.NowMs() / 1000;
}

Camera::~Camera() { CloseSessions(); }

void Camera::Serve(std::unique_ptr<DeviceLink> link) {
    std::lock_guard lock(sessionsMutex_);
    std::erase_if(sessions_, [](const auto& session) { return session->Finished(); });
    sessions_.push_back(std::make_unique<Session>(*this, std::move(link), ++sessionsServed_));
}

void Camera::CloseSessions() {
    std::vector<std::unique_ptr<Session>> closing;
    {
        // The lock covers only the swap, so closing and joining do not hold up Serve or
        // OpenSessions.
        std::lock_guard lock(sessionsMutex_);
        closing.swap(sessions_);
    }
    for (auto& session : closing) session->Close();
    closing.clear();  // joins their workers
}

int Camera::OpenSessions() {
    std::lock_guard lock(sessionsMutex_);
    std::erase_if(sessions_, [](const auto& session) { return session->Finished(); });
    return static_cast<int>(sessions_.size());
}

bool Camera::WaitFor(const std::function<bool(const CameraState&)>& ready, int timeoutMs) const {
    std::unique_lock lock(mutex_);
    // ready runs with mutex_ held.
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return ready(state_); });
}

}  // namespace camsim
