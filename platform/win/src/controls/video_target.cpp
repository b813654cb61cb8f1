// The registry of video targets: one presenting function per window, called without the
// registry's lock held, so a presenter may present (or be released) on another thread
// meanwhile.
#include "win_video_target.h"

#include <map>
#include <memory>
#include <mutex>

namespace px::win {

namespace {

struct Target {
    const void* owner = nullptr;
    std::shared_ptr<const PresentAgainFn> presentAgain;
};

struct Registry {
    std::mutex mutex;
    std::map<HWND, Target> targets;
};

Registry& TargetRegistry() {
    static Registry* r = new Registry;  // display threads may still release at exit
    return *r;
}

}  // namespace

void SetVideoTarget(HWND window, const void* owner, PresentAgainFn presentAgain) {
    Registry& r = TargetRegistry();
    std::lock_guard lock(r.mutex);
    if (!presentAgain) {
        r.targets.erase(window);
        return;
    }
    r.targets[window] = Target{owner, std::make_shared<const PresentAgainFn>(std::move(presentAgain))};
}

void RemoveVideoTarget(HWND window, const void* owner) {
    Registry& r = TargetRegistry();
    std::lock_guard lock(r.mutex);
    auto it = r.targets.find(window);
    if (it != r.targets.end() && it->second.owner == owner) r.targets.erase(it);
}

bool PresentVideoTargetAgain(HWND window) {
    std::shared_ptr<const PresentAgainFn> presentAgain;
    {
        Registry& r = TargetRegistry();
        std::lock_guard lock(r.mutex);
        auto it = r.targets.find(window);
        if (it == r.targets.end()) return false;
        presentAgain = it->second.presentAgain;
    }
    return (*presentAgain)();
}

}  // namespace px::win
