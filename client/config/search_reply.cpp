#include "search_reply.h"

#include <charconv>
#include <cstring>
#include <vector>

#include "common/helpers.h"

namespace {

// The value of `key` in the reply, following the quote rule; empty when there is none.
std::string ValueOf(const char* reply, size_t length, const char* key) {
    // Any value is shorter than the reply it stands in.
    std::vector<char> value(length + 1);
    if (!ExtractBetween(reply, key, value.data(), value.size(), "\n")) return {};
    std::string text(value.data());
    const size_t open = text.find('"');
    if (open != std::string::npos) {
        const size_t close = text.find('"', open + 1);
        if (close != std::string::npos) text = text.substr(open + 1, close - open - 1);
    }
    return text;
}

// The decimal value of a port text after leading blanks and a plus sign; 0 for a text that
// holds no number or one that is no port (above 65535 or negative), so such a camera counts
// as one without a port.
int32_t PortValue(const std::string& text) {
    size_t at = text.find_first_not_of(" \t\r\v\f");
    if (at == std::string::npos) return 0;
    if (text[at] == '+') ++at;
    int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data() + at, text.data() + text.size(), value);
    return error == std::errc() && value >= 0 && value <= 65535 ? value : 0;
}

// Copies the text with its terminator when it fits the field; else the field stays empty.
template <size_t N>
void CopyWhole(char (&field)[N], const std::string& text) {
    if (text.size() < N) std::memcpy(field, text.c_str(), text.size() + 1);
}

}  // namespace

SearchResultEntry ParseSearchReply(const char* reply) {
    SearchResultEntry entry;
    if (!reply) return entry;
    const size_t length = std::strlen(reply);
    entry.macAddress = ValueOf(reply, length, "MacAddress=");
    entry.deviceType = ValueOf(reply, length, "DeviceType=");
    entry.serialNumber = ValueOf(reply, length, "SerialNumber=");
    entry.p2pId = ValueOf(reply, length, "P2PID=");
    entry.ipAddress = ValueOf(reply, length, "IPAddress=");
    entry.userName = ValueOf(reply, length, "Username=");
    entry.password = ValueOf(reply, length, "Password=");
    entry.webPort = PortValue(ValueOf(reply, length, "WEBPort="));
    entry.videoPortText = ValueOf(reply, length, "VideoPort=");
    entry.videoPort = PortValue(entry.videoPortText);
    return entry;
}

SearchedDeviceRecord SearchedRecordOf(const SearchResultEntry& entry) {
    SearchedDeviceRecord record;
    record.videoPort = static_cast<uint32_t>(entry.videoPort);
    record.webPort = static_cast<uint32_t>(entry.webPort);
    record.deviceType = 3;      // IP camera
    record.webConnectMode = 0;  // HTTP
    CopyWhole(record.name, entry.p2pId);
    CopyWhole(record.uid, entry.p2pId);
    record.addressInName = 0;  // named by its P2P ID alone
    CopyWhole(record.user, entry.userName);
    CopyWhole(record.password, entry.password);
    return record;
}
