// The device command exchange of the remote configuration pages: who a command goes to, the
// request envelope, and the reading of the camera's reply.
//
// A request is one unformatted JSON object: "pro" (the command's name), "cmd" (its number),
// "user", "pwd", then the command's own members in the order they were added. A reply is read
// within the bytes received; it succeeded only when its "result" is the JSON integer 0. Member
// names of replies are matched without regard to letter case.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "cstring.h"

class CIDevice;
struct cJSON;

// Reply buffers: every command's reply fits 4096 bytes, a record file list (116) 102400.
constexpr int kConfigReplySize = 4096;
constexpr int kRecordListCommand = 116;
constexpr int kRecordListReplySize = 102400;
constexpr int ReplySizeOf(int command) {
    return command == kRecordListCommand ? kRecordListReplySize : kConfigReplySize;
}

// The camera a command goes to, copied on the UI thread when the command is queued, so the
// worker never touches the device object. A channel's commands go to its camera.
struct ConfigTarget {
    int deviceId = 0;
    std::string uid;       // the P2P UID, for transfers; "" when over 127 bytes
    std::string user;      // "" when over 31 bytes
    std::string password;  // "" when over 63 bytes
};

// The camera of `device`: the device itself, or a channel's parent camera; nothing when there
// is no device or a channel has no camera.
std::optional<ConfigTarget> ResolveConfigTarget(const CIDevice* device);

// The text in UTF-8 when that takes at most `maxBytes` bytes, else "": a text that does not fit
// its field is sent empty, never cut.
std::string FieldText(LPCWSTR text, int maxBytes);

// Sends one request to the camera of `deviceId` and copies the raw reply into `reply`
// (`replySize` bytes, zero-filled by the caller). NET_KEConfig unless a test replaced it.
using ConfigSender = std::function<bool(int deviceId, const char* request, char* reply, int replySize)>;
const ConfigSender& CurrentConfigSender();

// Replaces the sender for its lifetime (tests); set before any dialog queues a command.
class ScopedConfigSender {
public:
    explicit ScopedConfigSender(ConfigSender sender);
    ~ScopedConfigSender();
    ScopedConfigSender(const ScopedConfigSender&) = delete;
    ScopedConfigSender& operator=(const ScopedConfigSender&) = delete;

private:
    ConfigSender previous_;
};

struct JsonDeleter {
    void operator()(cJSON* json) const;
};
using JsonPtr = std::unique_ptr<cJSON, JsonDeleter>;

class ConfigRequest {
public:
    ConfigRequest(const char* pro, int cmd, const ConfigTarget& target);

    ConfigRequest& Number(const char* name, int value);
    // `utf8` is sent as it stands: the caller has fitted it to its field (FieldText).
    ConfigRequest& Text(const char* name, const std::string& utf8);

    int Command() const { return command_; }
    std::string Print() const;

private:
    JsonPtr root_;
    int command_ = 0;
};

class ConfigReply {
public:
    // A failed exchange: nothing was received.
    ConfigReply() = default;
    // The reply within `length` bytes (the buffer need not be terminated).
    ConfigReply(const char* bytes, size_t length);

    // The reply parsed and its "result" the integer 0.
    bool Succeeded() const;
    // The member's integer value; -1 when it is absent or not an integral number in int's range.
    int GetInt(const char* name) const;
    // The member's text when it is a string: "" when it is not UTF-8 or needs more than
    // `fieldChars` characters with the terminator; nothing when absent or not a string.
    std::optional<CString> GetText(const char* name, int fieldChars) const;

private:
    JsonPtr root_;
};
