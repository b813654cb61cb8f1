/*
 * Collects posted host messages in one mutex-guarded list shared by the whole process; posting
 * wakes waiting tests, and entries stay until cleared.
 */
#include "recorded_messages.h"

#include "host_messages.h"

namespace pallox {

void PostHostMessage(uint32_t window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    testing::RecordedMessages::Get().Add({window, message, wParam, lParam});
}

namespace testing {

RecordedMessages& RecordedMessages::Get() {
    static RecordedMessages messages;
    return messages;
}

void RecordedMessages::Add(const PostedMessage& message) {
    std::lock_guard lock(mutex_);
    messages_.push_back(message);
    changed_.notify_all();
}

// The copy is made under the lock, so callers can read it while other threads post.
std::vector<PostedMessage> RecordedMessages::All() {
    std::lock_guard lock(mutex_);
    return messages_;
}

// Counts messages already stored: with two present, a count of 2 returns true at once. False means
// the bound ran out.
bool RecordedMessages::WaitForCount(size_t count, std::chrono::seconds bound) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, bound, [&] { return messages_.size() >= count; });
}

// No notify is needed, since a shrinking list cannot fulfil a wait.
void RecordedMessages::Clear() {
    std::lock_guard lock(mutex_);
    messages_.clear();
}

}  // namespace testing
}  // namespace pallox
