#include "camsim/link.h"

namespace camsim {

bool ReadExact(DeviceLink& link, int channel, uint8_t* data, int size, std::stop_token stop) {
    int done = 0;
    while (done < size) {
        if (stop.stop_requested()) return false;
        int part = size - done;
        const int result = link.Read(channel, data + done, &part, 200);
        done += part;
        if (result != 0 && result != kLinkTimeout) return false;
    }
    return true;
}

MessageRead ReadMessage(DeviceLink& link, int channel, uint32_t minLength, uint32_t maxLength,
                        MessageHeader& header, std::vector<uint8_t>& payload, std::stop_token stop) {
    uint8_t headerBytes[kMessageHeaderSize];
    if (!ReadExact(link, channel, headerBytes, kMessageHeaderSize, stop)) return MessageRead::kEnded;
    header = DecodeHeader(std::span<const uint8_t, kMessageHeaderSize>(headerBytes));
    if (header.length < minLength || header.length > maxLength) return MessageRead::kBadLength;
    payload.resize(header.length);
    if (!ReadExact(link, channel, payload.data(), static_cast<int>(header.length), stop))
        return MessageRead::kEnded;
    return MessageRead::kOk;
}

}  // namespace camsim
