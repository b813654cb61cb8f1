// play: plays a record file through a file client (no window yet): prints its length, the
// position once a second and the end of the file, then closes it.
#include "cli.h"

#include "Pallox.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace cli {
namespace {

// Shared by the event callback, which sets ended, and Play, which waits for it. The flag is not
// reset, so it serves one playback per process.
struct EndWatch {
    std::mutex lock;
    std::condition_variable changed;
    bool ended = false;
} gEnd;

void OnPlayEvent(NET_CLIENT, int kind, int value, uint32_t) {
    if (kind != 7) return;
    std::printf("event 7 %d end of file\n", value);
    std::fflush(stdout);
    // Setting the flag under the lock keeps the notification from falling between Play's check and
    // its sleep.
    std::lock_guard lock(gEnd.lock);
    gEnd.ended = true;
    gEnd.changed.notify_all();
}

bool ParseInt(const char* text, int* value) {
    char* end = nullptr;
    long parsed = std::strtol(text, &end, 10);
    // Refuses text without digits (end == text) and trailing characters, as in "12x". The range
    // makes the cast to int lossless and also catches the limits strtol returns on overflow.
    if (end == text || *end != '\0' || parsed < -1000000 || parsed > 1000000) return false;
    *value = static_cast<int>(parsed);
    return true;
}

int Play(std::span<char*> args) {
    if (args.empty()) return Fail("play needs FILE");
    int speed = 0, seek = 0;
    // Options follow FILE in pairs, the name at i and its value at i + 1; a repeated option
    // overwrites the earlier value.
    for (size_t i = 1; i < args.size(); i += 2) {
        if (i + 1 >= args.size()) return Fail(std::string("missing value of ") + args[i]);
        int* target = std::strcmp(args[i], "--speed") == 0  ? &speed
                      : std::strcmp(args[i], "--seek") == 0 ? &seek
                                                            : nullptr;
        if (!target || !ParseInt(args[i + 1], target)) return Fail(std::string("bad option ") + args[i]);
    }
    if (speed < -4 || speed > 4) return Fail("--speed takes -4 to 4");
    if (seek < 0) return Fail("--seek takes seconds from the start");
    NET_Startup(0, 0, OnPlayEvent, 0);
    NET_CLIENT client = NET_OpenFile(args[0], 0, seek, 0);
    if (!client) return Fail(std::string("cannot play ") + args[0]);
    NET_SetSpeed(client, speed);
    ClientParam param{};
    NET_GetClientParam(client, &param);
    std::printf("length %d s\nsize %ux%u\nframe rate %u\nvideo codec %u\n", NET_ReplayTotalTime(client),
                param.width, param.height, param.frameRate, param.videoCodec);
    std::fflush(stdout);
    std::unique_lock lock(gEnd.lock);
    // A second without the end makes wait_for return false and prints a position. The flag is
    // tested before sleeping, so an end already reported skips the loop.
    while (!gEnd.changed.wait_for(lock, std::chrono::seconds(1), [] { return gEnd.ended; })) {
        std::printf("position %d s\n", NET_ReplayCurTime(client));
        std::fflush(stdout);
    }
    // OnPlayEvent takes this lock too, so it is released before the client is closed.
    lock.unlock();
    std::printf("position %d s\n", NET_ReplayCurTime(client));
    NET_CloseFile(client);
    return 0;
}

}  // namespace

std::vector<Subcommand> PlaySubcommands() {
    return {{"play", "FILE [--speed -4..4] [--seek SECONDS]", Play}};
}

}  // namespace cli
