// Fuzz target of the configuration pages' reply reading: any bytes as the reply to a read,
// parsed from a buffer of their exact length (no terminator, as a full reply buffer holds it),
// then every member the pages read, with their fields: a number is an integral int or -1, a
// text fits its field with the terminator.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "config_exchange.h"

namespace {

struct Member {
    const char* name;
    int fieldChars;  // 0: read as a number
};

constexpr Member kMembers[] = {
    {"result", 0},
    {"count", 0},
    {"enable", 0},
    {"level", 0},
    {"start_hour", 0},
    {"stop_min", 0},
    {"status", 0},
    {"total_size", 0},
    {"tz_offset_min", 0},
    {"video_mode", 0},
    {"connected", 0},
    {"encryption", 0},
    {"main_resolution_sum", 0},
    {"ssid", 128},
    {"date_time", 1024},
    {"p2pid", 128},
    {"firmware", 128},
    {"main_code", 128},
    {"user[0]", 32},
    {"ssid[0]", 32},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto bytes = std::make_unique<char[]>(size ? size : 1);
    if (size) std::memcpy(bytes.get(), data, size);
    const ConfigReply reply(bytes.get(), size);
    reply.Succeeded();
    for (const Member& member : kMembers) {
        if (member.fieldChars == 0) {
            reply.GetInt(member.name);
            continue;
        }
        const std::optional<CString> text = reply.GetText(member.name, member.fieldChars);
        if (text && text->GetLength() + 1 > member.fieldChars) std::abort();
    }
    // Indexed members as the lists read them, up to the largest count a page takes.
    char name[32];
    for (int i = 0; i < 64; ++i) {
        std::snprintf(name, sizeof name, "main_resolution[%d]", i);
        if (const auto text = reply.GetText(name, 128); text && text->GetLength() > 127) std::abort();
    }
    return 0;
}
