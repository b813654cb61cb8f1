/*
 * Hands out the one sound conduit and keeps a tag per audible client, so that sound queued for an
 * earlier client can be told apart after a switch.
 */
#include "shared_audio.h"

#include <mutex>

namespace pallox {

SharedAudio& SharedAudio::Instance() {
    static SharedAudio* instance = new SharedAudio;  // lives to the end of the process
    return *instance;
}

bool SharedAudio::Ready() {
    static std::mutex opening;
    std::lock_guard lock(opening);
    // A failed Open leaves open_ false, so the next call tries again.
    if (!open_.load()) open_.store(conduit_.Open(kCapacity));
    return open_.load();
}

void SharedAudio::SetAudible(const void* client) {
    std::lock_guard lock(tagLock_);
    if (client && client != tagged_) {
        tagged_ = client;
        // Zero is skipped on wrap-around because TagFor returns it for a client that is not
        // audible.
        if (++tag_ == 0) tag_ = 1;
    }
    audible_.store(client);
}

uint32_t SharedAudio::TagFor(const void* client) {
    std::lock_guard lock(tagLock_);
    return IsAudible(client) ? tag_ : 0;
}

uint32_t SharedAudio::CurrentTag() {
    std::lock_guard lock(tagLock_);
    return tag_;
}

void SharedAudio::SilenceIfAudible(const void* client) {
    const void* expected = client;
    if (client && audible_.compare_exchange_strong(expected, nullptr)) conduit_.Clear();
}

}  // namespace pallox
