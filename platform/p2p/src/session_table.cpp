/*
 * Keeps the open sessions in one process-wide map behind a single mutex. Add picks the handle,
 * Find shares the session stored under it, and Take and TakeIf remove entries and move the table's
 * reference out to the caller, so letting go of a session happens after the lock is released.
 */
#include "session_table.h"

#include <climits>

namespace px::p2p {

SessionTable& SessionTable::Instance() {
    static auto* table = new SessionTable;  // used by the loop thread until exit
    return *table;
}

int SessionTable::Add(std::shared_ptr<Session> session) {
    std::lock_guard lock(lock_);
    // The cap also guarantees that the search below ends, since some handle must then be free.
    if (sessions_.size() >= PPCS_MAX_SESSIONS) return PPCS_ERR_TOO_MANY_SESSIONS;
    while (sessions_.count(next_)) next_ = next_ == INT_MAX ? 0 : next_ + 1;
    int handle = next_;
    next_ = next_ == INT_MAX ? 0 : next_ + 1;
    sessions_.emplace(handle, std::move(session));
    return handle;
}

std::shared_ptr<Session> SessionTable::Find(int handle) {
    std::lock_guard lock(lock_);
    auto found = sessions_.find(handle);
    return found == sessions_.end() ? nullptr : found->second;
}

std::shared_ptr<Session> SessionTable::Take(int handle) {
    std::lock_guard lock(lock_);
    auto found = sessions_.find(handle);
    if (found == sessions_.end()) return nullptr;
    auto session = std::move(found->second);
    sessions_.erase(found);
    return session;
}

// match runs with lock_ held, so it must not call back into the table: the mutex is not recursive.
std::vector<std::shared_ptr<Session>> SessionTable::TakeIf(const std::function<bool(const Session&)>& match) {
    std::lock_guard lock(lock_);
    std::vector<std::shared_ptr<Session>> taken;
    for (auto it = sessions_.begin(); it != sessions_.end();) {
        if (match(*it->second)) {
            taken.push_back(std::move(it->second));
            it = sessions_.erase(it);
        } else {
            ++it;
        }
    }
    return taken;
}

}  // namespace px::p2p
