// Test stand-in for the library's host messages: every posted message is recorded here.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

namespace pallox::testing {

struct PostedMessage {
    uint32_t window;
    uint32_t message;
    uintptr_t wParam;
    intptr_t lParam;
    bool operator==(const PostedMessage&) const = default;
};

class RecordedMessages {
public:
    static RecordedMessages& Get();
    void Add(const PostedMessage& message);
    std::vector<PostedMessage> All();
    // Waits (real time, as a bound only) until at least count messages were posted.
    bool WaitForCount(size_t count, std::chrono::seconds bound = std::chrono::seconds(10));
    void Clear();

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<PostedMessage> messages_;
};

}  // namespace pallox::testing
