// The connection pool's messages to pallox-cli: a message-only window of the platform's message
// core that the library posts to (one message core per process, shared with the library), read
// by a GetMessage loop on the calling thread. SIGINT and a time-out end the wait.
#pragma once

#include <cstdint>

namespace cli {

enum class PoolEvent { kConnecting, kOnline, kLoginFailed, kInterrupted, kTimedOut };

class PoolMessages {
public:
    // Messages about deviceId; timeoutMs 0 waits without limit.
    PoolMessages(int deviceId, uint32_t timeoutMs);
    ~PoolMessages();
    PoolMessages(const PoolMessages&) = delete;
    PoolMessages& operator=(const PoolMessages&) = delete;

    bool Ok() const { return window_ != 0; }
    PoolEvent Next();
    // With kConnecting: why the previous attempt or session ended (NET_LINK_*, 0 for none).
    uint32_t Reason() const { return reason_; }

private:
    int deviceId_;
    uint32_t window_ = 0;
    uint32_t reason_ = 0;
};

const char* PoolEventText(PoolEvent event);
// What a NET_LINK_* reason means; "" for 0.
const char* LinkFailureText(uint32_t reason);

}  // namespace cli
