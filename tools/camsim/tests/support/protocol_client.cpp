/*
 * Plays the client's side of the camera protocol over link_. Exchange puts a message header before
 * a request, writes both to the command channel and reads the reply through ReadMessage, which in
 * turn relies on ReadBytes for exact lengths. Failures come back as an empty optional or a null
 * Json, and IntOf and TextOf turn a missing value into a fallback, so a test can check fields
 * directly.
 */
#include "support/protocol_client.h"

namespace camsim::testing {

Json ParseJson(const std::string& text) { return Json(cJSON_Parse(text.c_str()), cJSON_Delete); }

int IntOf(const cJSON* object, const char* key) {
    const cJSON* item = cJSON_GetObjectItemCaseSensitive(object, key);
    // -1000 stands for a missing key or a value that is not a number, so it should not be a value
    // the test expects.
    return cJSON_IsNumber(item) ? item->valueint : -1000;
}

std::string TextOf(const cJSON* object, const char* key) {
    const cJSON* item = cJSON_GetObjectItemCaseSensitive(object, key);
    return cJSON_IsString(item) ? item->valuestring : "";
}

// The pieces are pasted in unescaped: members must already be JSON such as "a":1,"b":2 without
// outer braces, and the other texts must need no escaping.
std::string ProtocolClient::Request(const std::string& pro, int cmd, const std::string& members,
                                    const std::string& user, const std::string& password) {
    std::string text = "{\"pro\":\"" + pro + "\",\"cmd\":" + std::to_string(cmd) + ",\"user\":\"" + user +
                       "\",\"pwd\":\"" + password + "\"";
    if (!members.empty()) text += "," + members;
    return text + "}";
}

bool ProtocolClient::ReadBytes(int channel, uint8_t* data, int size, int timeoutMs) {
    int done = 0;
    // Time is counted in rounds of up to 100 ms: 250 gives 3 rounds, and 0 still gives one.
    const int rounds = timeoutMs / 100 + 1;
    for (int round = 0; round < rounds && done < size; ++round) {
        int part = size - done;
        const int result = link_.Read(channel, data + done, &part, 100);
        // Counted before the result is judged, because a timed-out read may have delivered bytes.
        // With 12 of 20 in, the next round asks for 8 at offset 12.
        done += part;
        if (result != 0 && result != kLinkTimeout) break;
    }
    return done == size;
}

std::optional<RawMessage> ProtocolClient::ReadMessage(int channel) {
    uint8_t header[kMessageHeaderSize];
    if (!ReadBytes(channel, header, kMessageHeaderSize)) return std::nullopt;
    RawMessage message{DecodeHeader(std::span<const uint8_t, kMessageHeaderSize>(header)), {}};
    // Above 16 MiB only the header is returned, with an empty payload, so a corrupt length causes
    // no huge allocation. The channel is then no longer at a message boundary.
    if (message.header.length > (16u << 20)) return message;  // not worth reading: garbage
    message.payload.resize(message.header.length);
    if (!ReadBytes(channel, message.payload.data(), static_cast<int>(message.payload.size()))) {
        return std::nullopt;
    }
    return message;
}

std::optional<MediaMessage> ProtocolClient::ReadMedia(int channel) {
    auto message = ReadMessage(channel);
    // A message too short for the frame info has already been taken off the channel and is lost to
    // later calls.
    if (!message || message->payload.size() < kFrameInfoSize) return std::nullopt;
    MediaMessage media;
    media.header = message->header;
    media.info =
        DecodeFrameInfo(std::span<const uint8_t, kFrameInfoSize>(message->payload.data(), kFrameInfoSize));
    media.data.assign(message->payload.begin() + kFrameInfoSize, message->payload.end());
    return media;
}

std::vector<uint8_t> ProtocolClient::TakeAvailable(int channel) {
    std::vector<uint8_t> bytes(1 << 20);
    int size = static_cast<int>(bytes.size());
    // With no waiting time the read normally falls short of the 1 MiB asked for, so its result is
    // ignored and size tells how much came.
    link_.Read(channel, bytes.data(), &size, 0);
    bytes.resize(static_cast<size_t>(size));
    return bytes;
}

bool ProtocolClient::Write(int channel, const std::vector<uint8_t>& bytes) {
    return link_.Write(channel, bytes.data(), static_cast<int>(bytes.size())) >= 0;
}

std::optional<RawMessage> ProtocolClient::Exchange(const std::string& request, uint32_t code) {
    const auto header = EncodeHeader({static_cast<uint32_t>(request.size()), code, 0});
    std::vector<uint8_t> message(header.size() + request.size());
    std::copy(header.begin(), header.end(), message.begin());
    std::copy(request.begin(), request.end(), message.begin() + kMessageHeaderSize);
    if (!Write(kChannelCommand, message)) return std::nullopt;
    // The next message on the channel is taken as the reply without comparing codes, so earlier
    // replies must have been read first.
    return ReadMessage(kChannelCommand);
}

Json ProtocolClient::Command(const std::string& request, uint32_t code) {
    const auto reply = Exchange(request, code);
    // A null Json means no reply or a payload that does not parse; callers cannot tell the two
    // apart.
    if (!reply) return Json(nullptr, cJSON_Delete);
    return ParseJson(std::string(reply->payload.begin(), reply->payload.end()));
}

}  // namespace camsim::testing
