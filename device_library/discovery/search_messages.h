// The datagrams of LAN discovery: the search probe and the address-change packet.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace pallox {

constexpr int kDefaultDiscoveryPort = 3001;
constexpr int kSearchTextSize = 4096;
constexpr int kModifyIpPacketSize = 256;

// The XML search probe with Msg_code code: ten lines joined by "\n", no final line feed.
std::string BuildSearchProbe(int code);

struct ModifyIpRequest {
    uint8_t tag = 0;
    bool all = false;  // false: only address 1 is filled in
    std::array<uint8_t, 6> mac{};
    std::array<uint32_t, 4> address{};  // host order: address 1 to 4
};

std::array<uint8_t, kModifyIpPacketSize> BuildModifyIpPacket(const ModifyIpRequest& request);

// Copies a received datagram into the search text buffer, NUL-terminated and cut to
// kSearchTextSize - 1 bytes, so that no remains of a longer earlier datagram show.
// Returns the text length.
int StoreSearchText(char (&text)[kSearchTextSize], const char* data, int length);

// Receives one datagram from fd into the search text (StoreSearchText); the text's length, 0
// for an empty datagram (the text is kept), -1 when the socket failed.
int ReceiveSearchText(int fd, char (&text)[kSearchTextSize]);

}  // namespace pallox
