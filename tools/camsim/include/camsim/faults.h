// Faults a camera shows on request, for tests of the client side. Tests change them at any
// time through Camera::faults(); the command line sets their initial values.
#pragma once

#include <atomic>
#include <optional>
#include <string>
#include <vector>

namespace camsim {

enum class MessageFault {
    kNone,
    kGarbage,    // bytes that are no message of the protocol
    kOversize,   // a well-formed message larger than the receivers' buffers
    kTruncated,  // a message cut short
};

// A fault of one command's replies (its "cmd"), from --command-fault CMD:KIND.
struct CommandFault {
    int cmd = 0;
    std::optional<int> result;  // result=N: "result" becomes N
    std::string drop;           // drop=MEMBER: the member is left out
    std::string set_name;       // set=MEMBER=JSON: the member has that value
    std::string set_json;
    std::optional<int> stall_ms;  // stall=MS: the reply waits this long; -1 never comes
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
    std::vector<CommandFault> commands;        // applied in order to their command's replies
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
        commands = settings.commands;
    }

    std::atomic<bool> refuse_stream{false};
    std::atomic<int> drop_after_ms{0};
    std::atomic<int> stall_ms{0};
    std::atomic<MessageFault> reply{MessageFault::kNone};
    std::atomic<int> reply_exact_bytes{0};
    std::atomic<MessageFault> media{MessageFault::kNone};
    std::atomic<bool> alternate_codec{false};
    std::atomic<bool> alternate_size{false};
    // Fixed once the camera runs (set before its sessions start).
    std::vector<CommandFault> commands;
};

}  // namespace camsim
