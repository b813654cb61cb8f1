// command and watch: a device registered in the connection pool.
#include "cli.h"

#include "Pallox.h"

#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace cli {
namespace {

constexpr int kDeviceId = 1;
constexpr auto kOnlineWait = std::chrono::seconds(30);

int Command(std::span<char*> args) {
    if (args.size() != 4) return Fail("command needs UID USER PASSWORD JSON");
    if (!NET_TUTKAddDeviceConnect(kDeviceId, args[0], args[1], args[2])) return Fail("the device could not be registered");
    // The pooled session takes commands once it is up; until then NET_KEConfig refuses at once.
    std::vector<char> reply(256 * 1024);
    auto deadline = std::chrono::steady_clock::now() + kOnlineWait;
    while (!NET_KEConfig(kDeviceId, args[3], reply.data(), static_cast<int>(reply.size()) - 1)) {
        if (std::chrono::steady_clock::now() > deadline) return Fail("the device did not come online or did not answer");
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    std::printf("%s\n", reply.data());
    return 0;
}

}  // namespace

std::vector<Subcommand> DeviceSubcommands() { return {{"command", "UID USER PASSWORD JSON", Command}}; }

}  // namespace cli
