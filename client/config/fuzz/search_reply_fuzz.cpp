// Any datagram a host on the LAN may send to the discovery socket, read as a search reply and
// turned into the registry's record.
#include <cstddef>
#include <cstdint>
#include <string>

#include "search_reply.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The library hands the callback a terminated text of at most its receive buffer.
    const std::string text(reinterpret_cast<const char*>(data), size < 4096 ? size : 4095);
    const SearchResultEntry entry = ParseSearchReply(text.c_str());
    const SearchedDeviceRecord record = SearchedRecordOf(entry);
    return record.name[sizeof record.name - 1] == 0 ? 0 : 1;
}
