#include "init_string.h"

#include "PPCS_API.h"
#include "p2p_service.h"

#include <array>
#include <charconv>
#include <cstring>

namespace px::p2p {
namespace {

// Byte layout of the 71 bytes behind the letters; each byte is two letters, high nibble first.
constexpr size_t kBytes = P2P_INIT_STRING_LENGTH / 2;
constexpr uint8_t kMagic = 0x50;
constexpr uint8_t kVersion = 1;
constexpr size_t kHeader = 3;         // magic, version, service count
constexpr size_t kEndpointBytes = 6;  // address a.b.c.d, port little-endian
constexpr size_t kChecksumAt = kBytes - 4;
static_assert(kHeader + P2P_INIT_STRING_MAX_SERVICES * kEndpointBytes <= kChecksumAt);

uint32_t Crc32(const uint8_t* data, size_t size) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

std::optional<unsigned> ParseNumber(std::string_view text, unsigned max) {
    unsigned value = 0;
    if (text.empty() || text.size() > 5) return std::nullopt;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value > max) return std::nullopt;
    return value;
}

}  // namespace

std::string FormatAddress(uint32_t address) {
    return std::to_string(address >> 24) + '.' + std::to_string((address >> 16) & 0xFF) + '.' +
           std::to_string((address >> 8) & 0xFF) + '.' + std::to_string(address & 0xFF);
}

std::optional<uint32_t> ParseAddress(std::string_view dotted) {
    uint32_t address = 0;
    for (int part = 0; part < 4; ++part) {
        size_t dot = part < 3 ? dotted.find('.') : dotted.size();
        if (dot == std::string_view::npos) return std::nullopt;
        auto value = ParseNumber(dotted.substr(0, dot), 255);
        if (!value || dot > 3) return std::nullopt;
        address = (address << 8) | *value;
        dotted.remove_prefix(part < 3 ? dot + 1 : dot);
    }
    return address;
}

std::optional<Endpoint> ParseEndpoint(std::string_view text) {
    size_t colon = text.rfind(':');
    if (colon == std::string_view::npos) return std::nullopt;
    auto address = ParseAddress(text.substr(0, colon));
    auto port = ParseNumber(text.substr(colon + 1), 65535);
    if (!address || !port || *port == 0) return std::nullopt;
    return Endpoint{*address, static_cast<uint16_t>(*port)};
}

std::optional<std::string> EncodeInitString(const std::vector<Endpoint>& services) {
    if (services.empty() || services.size() > P2P_INIT_STRING_MAX_SERVICES) return std::nullopt;
    std::array<uint8_t, kBytes> bytes{};
    bytes[0] = kMagic;
    bytes[1] = kVersion;
    bytes[2] = static_cast<uint8_t>(services.size());
    size_t at = kHeader;
    for (const Endpoint& service : services) {
        for (int shift = 24; shift >= 0; shift -= 8) bytes[at++] = (service.address >> shift) & 0xFF;
        bytes[at++] = service.port & 0xFF;
        bytes[at++] = service.port >> 8;
    }
    uint32_t crc = Crc32(bytes.data(), kChecksumAt);
    for (size_t i = 0; i < 4; ++i) bytes[kChecksumAt + i] = (crc >> (8 * i)) & 0xFF;
    std::string text;
    for (uint8_t byte : bytes) {
        text += static_cast<char>('A' + (byte >> 4));
        text += static_cast<char>('A' + (byte & 15));
    }
    return text;
}

std::optional<std::vector<Endpoint>> DecodeInitString(std::string_view text) {
    if (text.size() != P2P_INIT_STRING_LENGTH) return std::nullopt;
    std::array<uint8_t, kBytes> bytes{};
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] < 'A' || text[i] > 'P') return std::nullopt;
        bytes[i / 2] = static_cast<uint8_t>((bytes[i / 2] << 4) | (text[i] - 'A'));
    }
    uint32_t crc = 0;
    for (size_t i = 0; i < 4; ++i) crc |= uint32_t{bytes[kChecksumAt + i]} << (8 * i);
    size_t count = bytes[2];
    if (bytes[0] != kMagic || bytes[1] != kVersion || count == 0 || count > P2P_INIT_STRING_MAX_SERVICES ||
        crc != Crc32(bytes.data(), kChecksumAt)) {
        return std::nullopt;
    }
    std::vector<Endpoint> services;
    size_t at = kHeader;
    for (size_t i = 0; i < count; ++i, at += kEndpointBytes) {
        Endpoint service;
        service.address = uint32_t{bytes[at]} << 24 | uint32_t{bytes[at + 1]} << 16 |
                          uint32_t{bytes[at + 2]} << 8 | bytes[at + 3];
        service.port = static_cast<uint16_t>(bytes[at + 4] | bytes[at + 5] << 8);
        if (service.port == 0) return std::nullopt;
        services.push_back(service);
    }
    for (; at < kChecksumAt; ++at) {
        if (bytes[at] != 0) return std::nullopt;
    }
    return services;
}

}  // namespace px::p2p

extern "C" int P2P_MakeInitString(const char* addresses, char out[P2P_INIT_STRING_LENGTH + 1]) {
    if (!addresses || !out) return PPCS_ERR_INVALID_PARAMETER;
    std::vector<px::p2p::Endpoint> services;
    std::string_view rest(addresses);
    while (true) {
        size_t comma = rest.find(',');
        auto service = px::p2p::ParseEndpoint(rest.substr(0, comma));
        if (!service) return PPCS_ERR_INVALID_PARAMETER;
        services.push_back(*service);
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    auto text = px::p2p::EncodeInitString(services);
    if (!text) return PPCS_ERR_INVALID_PARAMETER;
    std::memcpy(out, text->c_str(), text->size() + 1);
    return PPCS_OK;
}
