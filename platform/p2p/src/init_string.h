// The init string: the p2pd addresses in 142 letters 'A'..'P' (see docs/p2p.md).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace px::p2p {

struct Endpoint {
    uint32_t address = 0;  // IPv4, host byte order
    uint16_t port = 0;
    bool operator==(const Endpoint&) const = default;
};

std::string FormatAddress(uint32_t address);
std::optional<uint32_t> ParseAddress(std::string_view dotted);
// "a.b.c.d:port" with port 1..65535.
std::optional<Endpoint> ParseEndpoint(std::string_view text);

std::optional<std::string> EncodeInitString(const std::vector<Endpoint>& services);
// The services of a well-formed string, in order; nullopt for anything else.
std::optional<std::vector<Endpoint>> DecodeInitString(std::string_view text);

}  // namespace px::p2p
