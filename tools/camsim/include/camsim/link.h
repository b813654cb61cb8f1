// The seam between the camera's protocol and the transport: a session as the device sees it
// (byte streams on channels 0 to 7), and where sessions come from. The P2P transport
// (p2p_transport.h) is the real one; tests may plug in their own.
#pragma once

#include <cstdint>
#include <memory>
#include <stop_token>
#include <string>
#include <vector>

#include "camsim/wire.h"

namespace camsim {

class DeviceLink {
public:
    virtual ~DeviceLink() = default;
    // Reads exactly *size bytes, waiting up to timeout_ms; *size is set to the bytes read.
    // 0 when all came, kLinkTimeout when the time ran out first, another negative value when
    // the session is over.
    virtual int Read(int channel, uint8_t* data, int* size, int timeoutMs) = 0;
    // Queues the bytes; size, or a negative value when the session is over.
    virtual int Write(int channel, const uint8_t* data, int size) = 0;
    // Bytes written to the channel and not yet taken by the peer.
    virtual int64_t Queued(int channel) = 0;
    // Ends the session; blocked calls return at once.
    virtual void Close() = 0;
};

inline constexpr int kLinkTimeout = -3;

// Reads exactly `size` bytes, waiting as long as needed; false when the session ended or a
// stop was requested (checked every 200 ms).
bool ReadExact(DeviceLink& link, int channel, uint8_t* data, int size, std::stop_token stop);

enum class MessageRead { kOk, kEnded, kBadLength };
// Reads one message of a channel: its header, then, when the header's length lies within
// [min_length, max_length], its payload. kBadLength leaves the payload unread: the stream is out
// of step and the session must end.
MessageRead ReadMessage(DeviceLink& link, int channel, uint32_t minLength, uint32_t maxLength,
                        MessageHeader& header, std::vector<uint8_t>& payload, std::stop_token stop);

// Registers cameras and hands over the sessions clients open to them.
class DeviceTransport {
public:
    virtual ~DeviceTransport() = default;
    // A handle for the DID's registration; throws std::runtime_error when it is refused.
    virtual int Register(const std::string& did) = 0;
    // The next session to any registered DID, with the registration it belongs to; null when
    // nothing came within timeout_ms.
    virtual std::unique_ptr<DeviceLink> Accept(int timeoutMs, int* registration) = 0;
    virtual void Unregister(int registration) = 0;
};

}  // namespace camsim
