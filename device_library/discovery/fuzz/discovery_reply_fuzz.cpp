// Datagrams from the LAN as the discovery thread stores them for the callback.
#include "search_messages.h"

#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static char text[pallox::kSearchTextSize];
    std::memset(text, 'x', sizeof text);
    int length = pallox::StoreSearchText(text, reinterpret_cast<const char*>(data), static_cast<int>(size));
    if (length < 0 || length >= pallox::kSearchTextSize || text[length] != '\0') __builtin_trap();
    if (std::memcmp(text, data, static_cast<size_t>(length)) != 0) __builtin_trap();
    return 0;
}
