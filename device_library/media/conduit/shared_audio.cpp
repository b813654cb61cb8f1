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
    if (!open_.load()) open_.store(conduit_.Open(kCapacity));
    return open_.load();
}

void SharedAudio::SilenceIfAudible(const void* client) {
    const void* expected = client;
    if (client && audible_.compare_exchange_strong(expected, nullptr)) conduit_.Clear();
}

}  // namespace pallox
