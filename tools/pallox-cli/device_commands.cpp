// command and watch: a device registered in the connection pool, followed through the pool's
// messages.
#include "cli.h"
#include "pool_messages.h"

#include "Pallox.h"

#include <cstdio>
#include <vector>

namespace cli {
namespace {

constexpr int kDeviceId = 1;
constexpr uint32_t kOnlineWaitMs = 30000;

int Command(std::span<char*> args) {
    if (args.size() != 4) return Fail("command needs UID USER PASSWORD JSON");
    PoolMessages messages(kDeviceId, kOnlineWaitMs);
    if (!messages.ok()) return Fail("no message window");
    if (!NET_TUTKAddDeviceConnect(kDeviceId, args[0], args[1], args[2]))
        return Fail("the device could not be registered");
    for (;;) {
        const PoolEvent event = messages.Next();
        if (event == PoolEvent::kOnline) break;
        if (event != PoolEvent::kConnecting)
            return Fail(std::string("the device did not come online: ") + PoolEventText(event));
    }
    std::vector<char> reply(256 * 1024);
    if (!NET_KEConfig(kDeviceId, args[3], reply.data(), static_cast<int>(reply.size()) - 1))
        return Fail("the device did not answer");
    std::printf("%s\n", reply.data());
    return 0;
}

int Watch(std::span<char*> args) {
    if (args.size() != 3) return Fail("watch needs UID USER PASSWORD");
    PoolMessages messages(kDeviceId, 0);
    if (!messages.ok()) return Fail("no message window");
    if (!NET_TUTKAddDeviceConnect(kDeviceId, args[0], args[1], args[2]))
        return Fail("the device could not be registered");
    for (;;) {
        const PoolEvent event = messages.Next();
        if (event == PoolEvent::kInterrupted) return 0;
        std::printf("%s\n", PoolEventText(event));
        std::fflush(stdout);
    }
}

}  // namespace

std::vector<Subcommand> DeviceSubcommands() {
    return {{"command", "UID USER PASSWORD JSON", Command}, {"watch", "UID USER PASSWORD", Watch}};
}

}  // namespace cli
