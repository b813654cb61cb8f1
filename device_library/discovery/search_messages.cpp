/*
 * Builds the two outgoing discovery datagrams and turns incoming ones into terminated text. The
 * builders need only their arguments; receiving goes through a local buffer and then
 * StoreSearchText, so a failed or empty receive leaves the caller's text as it was.
 */
#include "search_messages.h"

#include <sys/socket.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace pallox {

std::string BuildSearchProbe(int code) {
    char text[512];
    int n = std::snprintf(text, sizeof text,
                          "<?xml version=\"1.0\" encoding=\"GB2312\" ?>\n<XML_BELMOR>\n<MESSAGE_HEADER\n"
                          "Msg_type=\"SYSTEM_SEARCHIPC_MESSAGE\"\nMsg_code=\"%d\"\nMsg_flag=\"0\"\n/>\n"
                          "<MESSAGE_BODY>\n</MESSAGE_BODY>\n</XML_BELMOR>",
                          code);
    // The text stays far below 512 bytes for any int code, so n is its full length.
    return std::string(text, static_cast<size_t>(n));
}

std::array<uint8_t, kModifyIpPacketSize> BuildModifyIpPacket(const ModifyIpRequest& request) {
    // Layout: signature (8), "%d.%" (4), command 3 (1), four dotted addresses of 48 bytes each,
    // 42 zero bytes, MAC (6), tag (1), 2 zero bytes.
    constexpr int kAddressOffset = 13, kAddressSize = 48, kMacOffset = 247, kTagOffset = 253;
    std::array<uint8_t, kModifyIpPacketSize> packet{};
    // Seven letters plus the literal's NUL make the 8 bytes.
    std::memcpy(packet.data(), "pvxnrkd", 8);
    std::memcpy(packet.data() + 8, "%d.%", 4);
    packet[12] = 3;
    int filled = request.all ? 4 : 1;
    for (int i = 0; i < filled; ++i) {
        uint32_t a = request.address[static_cast<size_t>(i)];
        std::snprintf(reinterpret_cast<char*>(packet.data() + kAddressOffset + i * kAddressSize),
                      kAddressSize, "%u.%u.%u.%u", a >> 24, (a >> 16) & 0xFF, (a >> 8) & 0xFF, a & 0xFF);
    }
    std::copy(request.mac.begin(), request.mac.end(), packet.begin() + kMacOffset);
    packet[kTagOffset] = request.tag;
    return packet;
}

int StoreSearchText(char (&text)[kSearchTextSize], const char* data, int length) {
    // One byte is reserved for the NUL: 5000 becomes 4095, and a negative length becomes 0.
    int n = std::clamp(length, 0, kSearchTextSize - 1);
    std::memcpy(text, data, static_cast<size_t>(n));
    text[n] = '\0';
    return n;
}

int ReceiveSearchText(int fd, char (&text)[kSearchTextSize]) {
    char datagram[kSearchTextSize];
    const ssize_t n = recv(fd, datagram, sizeof datagram, 0);
    if (n <= 0) return n < 0 ? -1 : 0;
    return StoreSearchText(text, datagram, static_cast<int>(n));
}

}  // namespace pallox
