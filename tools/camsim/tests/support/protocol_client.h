// The client's side of the protocol over any link, for tests: JSON commands with their
// replies, media messages, and raw channel bytes.
#pragma once

#include <cjson/cJSON.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "camsim/link.h"
#include "camsim/wire.h"

namespace camsim::testing {

using Json = std::unique_ptr<cJSON, decltype(&cJSON_Delete)>;

Json ParseJson(const std::string& text);
int IntOf(const cJSON* object, const char* key);  // -1000 when absent
std::string TextOf(const cJSON* object, const char* key);

struct RawMessage {
    MessageHeader header;
    std::vector<uint8_t> payload;
};

struct MediaMessage {
    MessageHeader header;
    FrameInfo info;
    std::vector<uint8_t> data;
};

class ProtocolClient {
public:
    explicit ProtocolClient(DeviceLink& link) : link_(link) {}

    // Sends the text as a command message and waits (10 s at most) for the reply's payload.
    std::optional<RawMessage> Exchange(const std::string& request, uint32_t code = kCodeCommand);
    // Exchange, parsed; a null document when there was no reply or it is no JSON.
    Json Command(const std::string& request, uint32_t code = kCodeCommand);
    // {"pro":pro,"cmd":cmd,"user":user,"pwd":password,<members>}
    static std::string Request(const std::string& pro, int cmd, const std::string& members = "",
                               const std::string& user = "admin", const std::string& password = "admin");

    // The next whole message of a channel (10 s at most).
    std::optional<RawMessage> ReadMessage(int channel);
    std::optional<MediaMessage> ReadMedia(int channel);
    // Bytes of a channel waiting to be read, without waiting for more.
    std::vector<uint8_t> TakeAvailable(int channel);
    bool ReadBytes(int channel, uint8_t* data, int size, int timeoutMs = 10000);

    bool Write(int channel, const std::vector<uint8_t>& bytes);

private:
    DeviceLink& link_;
};

}  // namespace camsim::testing
