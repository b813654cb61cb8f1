#include "thread_state.h"

#include <utility>

#include "winuser.h"

namespace px::mfc {

void TemporaryObjects::Clear() {
    // Freeing an object may make new temporaries (a destructor asking for a window): those go
    // in the next round.
    while (!maps_.empty()) {
        auto maps = std::exchange(maps_, {});
        for (auto& [type, map] : maps) {
            for (auto& [handle, entry] : map) entry.detach(*entry.object);
        }
    }
}

bool TemporaryObjects::Empty() const {
    for (const auto& [type, map] : maps_) {
        if (!map.empty()) return false;
    }
    return true;
}

ThreadState::ThreadState() = default;

ThreadState::~ThreadState() {
    if (messageFilterHook) UnhookWindowsHookEx(messageFilterHook);
}

ThreadState& CurrentThreadState() {
    thread_local ThreadState state;
    return state;
}

}  // namespace px::mfc
