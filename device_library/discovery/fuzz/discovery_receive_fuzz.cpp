// The discovery thread's receive step over a run of datagrams as the LAN may deliver them (each
// a 2-byte length, then its bytes): every answer reaches the callback whole up to the text's
// size, terminated, with nothing left over from a longer answer before it.
#include "search_messages.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static int ends[2] = {-1, -1};
    if (ends[0] < 0) {
        if (socketpair(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0, ends) != 0) return 0;
        const int room = 1 << 20;
        setsockopt(ends[0], SOL_SOCKET, SO_SNDBUF, &room, sizeof room);
        setsockopt(ends[1], SOL_SOCKET, SO_RCVBUF, &room, sizeof room);
    }
    static char text[pallox::kSearchTextSize];
    while (size >= 2) {
        const size_t declared = data[0] | data[1] << 8;
        const size_t length = std::min(declared, size - 2);
        const uint8_t* datagram = data + 2;
        data += 2 + length;
        size -= 2 + length;
        if (send(ends[0], datagram, length, MSG_DONTWAIT) != static_cast<ssize_t>(length)) return 0;
        const int got = pallox::ReceiveSearchText(ends[1], text);
        const size_t kept = std::min<size_t>(length, pallox::kSearchTextSize - 1);
        if (length == 0) {
            if (got != 0) __builtin_trap();
            continue;
        }
        if (got != static_cast<int>(kept) || text[kept] != '\0' || std::memcmp(text, datagram, kept) != 0)
            __builtin_trap();
    }
    return 0;
}
