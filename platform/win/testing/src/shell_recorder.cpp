/*
 * Records launch requests through a hook for as long as the recorder lives.
 */
#include "px_ui_testing/shell_recorder.h"

#include <memory>
#include <mutex>

namespace px::ui_testing {

struct ShellRecorder::State {
    std::mutex mutex;
    std::vector<px::LaunchRequest> launches;
};

ShellRecorder::ShellRecorder() : state_(std::make_shared<State>()) {
    // The hook shares ownership of the state, so it never touches the recorder itself and its copy
    // stays valid after the recorder is gone.
    px::SetLaunchHook([state = state_](const px::LaunchRequest& request) {
        std::lock_guard lock(state->mutex);
        state->launches.push_back(request);
    });
}

ShellRecorder::~ShellRecorder() { px::SetLaunchHook(nullptr); }

std::vector<px::LaunchRequest> ShellRecorder::Launches() const {
    std::lock_guard lock(state_->mutex);
    return state_->launches;
}

}  // namespace px::ui_testing
