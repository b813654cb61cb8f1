// The process's one live sound path: the audio conduit that the receivers of the audible client
// feed, and which client that is. Playing the sound is the audio player's; stopping a client
// silences and empties the path only when that client is the audible one.
//
// A receiver may have checked that its client is audible just before another client is made
// audible and the path emptied; its frame then lands behind the switch. Frames therefore carry
// the tag of the client that queued them, and the player drops those of an earlier client rather
// than play them in the new client's codec.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "buffer_conduit.h"

namespace pallox {

class SharedAudio {
public:
    static constexpr uint32_t kCapacity = 0x10000;

    static SharedAudio& Instance();

    // Opens the conduit on first use; false when it cannot be.
    bool Ready();
    CIConduit& Conduit() { return conduit_; }

    void SetAudible(const void* client);
    bool IsAudible(const void* client) const { return client && audible_.load() == client; }
    // The tag to queue client's frames with: 0 when it is not audible.
    uint32_t TagFor(const void* client);
    // The tag of the frames the player may play now.
    uint32_t CurrentTag();
    // When client is the audible one: no client is audible any more and its queued sound goes.
    void SilenceIfAudible(const void* client);
    // When client is the audible one: its queued sound goes; it stays the audible one.
    void DropQueuedIfAudible(const void* client) {
        if (IsAudible(client)) conduit_.Clear();
    }
    // When client is the audible one: its receivers stop feeding; what is queued still plays.
    void MuteIfAudible(const void* client) {
        const void* expected = client;
        if (client) audible_.compare_exchange_strong(expected, nullptr);
    }

private:
    std::atomic<bool> open_{false};
    std::atomic<const void*> audible_{nullptr};
    std::mutex tagLock_;
    const void* tagged_ = nullptr;  // under tagLock_: the client the current tag belongs to
    uint32_t tag_ = 0;              // under tagLock_: renewed each time another client is audible
    CBufferConduit conduit_;
};

}  // namespace pallox
