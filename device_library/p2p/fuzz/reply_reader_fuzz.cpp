// Channel-0 bytes from a device: frames read with ReadCommandReply into buffers of varying size,
// each reply parsed as the library parses replies.
#include "json_packet.h"
#include "ke_trans.h"

#include "fake_transport.h"

#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    pallox::testing::FakeTransport net;
    pallox::SetCommandReplyTimeoutMs(15000);
    int bufferSize = data[0] * 8;  // 0 to 2040 bytes
    net.Feed(1, 0, std::string(reinterpret_cast<const char*>(data + 1), size - 1));
    std::vector<char> buffer(static_cast<size_t>(bufferSize) + 1);
    for (int reply = 0; reply < 16; ++reply) {
        std::fill(buffer.begin(), buffer.end(), '\0');
        uint32_t code = 0;
        int length = pallox::ReadCommandReply(1, &code, buffer.data(), bufferSize);
        if (length == pallox::kErrFrameTooLarge) continue;
        if (length < 0) break;
        if (length > bufferSize) __builtin_trap();
        pallox::CJsonPacket packet;
        if (packet.Parse(buffer.data())) {
            pallox::ReplyResult(packet);
            packet.GetInt64("filesize");
            packet.GetInt64("offsize");
        }
    }
    return 0;
}
