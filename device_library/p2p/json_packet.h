// One cJSON document: builds a device command in key order and reads a device reply.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct cJSON;

namespace pallox {

class CJsonPacket {
public:
    CJsonPacket();
    ~CJsonPacket();
    CJsonPacket(const CJsonPacket&) = delete;
    CJsonPacket& operator=(const CJsonPacket&) = delete;

    // Starts a command: {"pro":name,"cmd":number}.
    static CJsonPacket Command(const char* name, int number);
    CJsonPacket(CJsonPacket&& other) noexcept;

    void AddString(const char* key, std::string_view value);
    void AddNumber(const char* key, double value);
    // Unformatted text, keys in insertion order, whole numbers without a fraction.
    std::string Print() const;

    // Parses a reply, skipping leading blanks and control characters (bytes 1 to 32). On failure
    // ErrorAt() points into text where parsing stopped.
    bool Parse(const char* text);
    const char* ErrorAt() const { return errorAt_; }
    // A number member as an integer; -1 when it is missing or not a number.
    int GetInt(const char* key) const;
    int64_t GetInt64(const char* key) const;

private:
    cJSON* root_ = nullptr;
    const char* errorAt_ = nullptr;
};

// "result" of a reply: 0 on success; a missing "result" counts as failure (-1).
int ReplyResult(const CJsonPacket& reply);

}  // namespace pallox
