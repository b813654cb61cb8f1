// Fuzz target of the JSON wrapper on device replies: the reply is parsed from a buffer of its
// exact length (no terminator), and every read of a member is an integer or -1.
#include <cjson/cJSON.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "core/json_packet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto reply = std::make_unique<char[]>(size ? size : 1);
    if (size) std::memcpy(reply.get(), data, size);
    CJsonPacket packet;
    if (!packet.Parse(reply.get(), size)) {
        if (packet.root) std::abort();
        return 0;
    }
    for (const char* name : {"result", "cmd", "pro", "data", ""}) {
        const int value = packet.GetInt(name);
        if (value != -1 && !cJSON_IsNumber(cJSON_GetObjectItem(packet.root, name))) std::abort();
    }
    if (packet.Parse(reply.get(), size)) std::abort();  // a second document is refused
    packet.text = cJSON_PrintUnformatted(packet.root);
    return 0;
}
