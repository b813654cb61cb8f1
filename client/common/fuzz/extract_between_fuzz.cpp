// Fuzz target of ExtractBetween: input = capacity byte, start marker, NUL, end marker, NUL,
// text. A value is copied whole within the capacity or not at all.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/helpers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const size_t capacity = data[0] % 64;
    std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    std::vector<std::string> parts;
    for (int i = 0; i < 2; ++i) {
        const size_t nul = rest.find('\0');
        if (nul == std::string::npos) return 0;
        parts.push_back(rest.substr(0, nul));
        rest.erase(0, nul + 1);
    }
    const std::string text = rest.substr(0, rest.find('\0'));
    const char* start = parts[0].empty() ? nullptr : parts[0].c_str();
    const std::string& end = parts[1];

    std::vector<char> destination(capacity + 8, '\x55');
    const char* found = ExtractBetween(text.c_str(), start, destination.data(), capacity, end.c_str());
    if (!found) {
        for (char ch : destination)
            if (ch != '\x55') std::abort();  // untouched on failure
        return 0;
    }
    if (found < text.c_str() || found > text.c_str() + text.size()) std::abort();
    if (std::strncmp(found, end.c_str(), end.size()) != 0) std::abort();
    const size_t length = std::strlen(destination.data());
    if (length + 1 > capacity) std::abort();
    for (size_t i = length + 1; i < destination.size(); ++i)
        if (destination[i] != '\x55') std::abort();  // nothing written past the value
    if (std::string(found - length, length) != std::string(destination.data())) std::abort();
    return 0;
}
