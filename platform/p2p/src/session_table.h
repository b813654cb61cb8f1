// The process's open sessions by handle, client and device side together.
#pragma once

#include "session.h"

#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace px::p2p {

class SessionTable {
public:
    static SessionTable& Instance();

    // A new handle for session, or PPCS_ERR_TOO_MANY_SESSIONS. Handles count up and wrap, so a
    // closed handle is not handed out again soon.
    int Add(std::shared_ptr<Session> session);
    std::shared_ptr<Session> Find(int handle);
    std::shared_ptr<Session> Take(int handle);
    std::vector<std::shared_ptr<Session>> TakeIf(const std::function<bool(const Session&)>& match);

private:
    std::mutex lock_;
    std::unordered_map<int, std::shared_ptr<Session>> sessions_;
    int next_ = 0;
};

}  // namespace px::p2p
