// Faults a camera shows on request, for tests of the client side. Tests change them at any
// time through Camera::faults(); the command line sets their initial values.
#pragma once

#include <atomic>

namespace camsim {

enum class MessageFault {
    kNone,
    kGarbage,    // bytes that are no message of the protocol
    kOversize,   // a well-formed message larger than the receivers' buffers
    kTruncated,  // a message cut short
};

struct FaultSettings {
    bool refuse_stream = false;                // "stream" and "get_record_stream" answer "result" 1
    int drop_after_ms = 0;                     // each session is closed this long after it opened; 0: never
    int stall_ms = 0;                          // each reply waits this long; -1: replies never come
    MessageFault reply = MessageFault::kNone;  // every command reply
    int reply_exact_bytes = 0;                 // every shorter reply padded to exactly this size; 0: off
    MessageFault media = MessageFault::kNone;  // the next video frame, once
    bool alternate_codec = false;              // every second stream start uses the other codec
    bool alternate_size = false;               // every second stream start uses the other stream's size
};

class Faults {
public:
    Faults() = default;
    explicit Faults(const FaultSettings& settings) { Set(settings); }

    void Set(const FaultSettings& settings) {
        refuse_stream = settings.refuse_stream;
        drop_after_ms = settings.drop_after_ms;
        stall_ms = settings.stall_ms;
        reply = settings.reply;
        reply_exact_bytes = settings.reply_exact_bytes;
        media = settings.media;
        alternate_codec = settings.alternate_codec;
        alternate_size = settings.alternate_size;
    }

    std::atomic<bool> refuse_stream{false};
    std::atomic<int> drop_after_ms{0};
    std::atomic<int> stall_ms{0};
    std::atomic<MessageFault> reply{MessageFault::kNone};
    std::atomic<int> reply_exact_bytes{0};
    std::atomic<MessageFault> media{MessageFault::kNone};
    std::atomic<bool> alternate_codec{false};
    std::atomic<bool> alternate_size{false};
};

}  // namespace camsim
