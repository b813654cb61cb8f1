// command and watch: a device registered in the connection pool, followed through the pool's
// messages.
#include "cli.h"
#include "pool_messages.h"

#include "Pallox.h"

#include <cstdio>
#include <string>
#include <vector>

namespace cli {
namespace {

constexpr int kDeviceId = 1;
constexpr uint32_t kOnlineWaitMs = 30000;

int Command(std::span<char*> args) {
    if (args.size() != 4) return Fail("command needs UID USER PASSWORD JSON");
    // The message window exists before the device is registered, so that the first pool messages
    // have somewhere to go.
    PoolMessages messages(kDeviceId, kOnlineWaitMs);
    if (!messages.Ok()) return Fail("no message window");
    if (!NET_TUTKAddDeviceConnect(kDeviceId, args[0], args[1], args[2]))
        return Fail("the device could not be registered");
    // A device that could not be reached yet may still come; one whose session failed is told.
    uint32_t failure = 0;
    for (;;) {
        const PoolEvent event = messages.Next();
        if (event == PoolEvent::kOnline) break;
        if (event == PoolEvent::kConnecting) {
            failure = messages.Reason();
            // Reason 0 or an unreachable device keeps the loop waiting, but failure remembers the
            // latest reason for the timeout text. Another reason ends the command at once.
            if (failure == 0 || failure == NET_LINK_UNREACHABLE) continue;
        }
        // A timeout after an unreachable device names that reason; a timeout with no reason
        // recorded uses the event's own text.
        const char* why = event == PoolEvent::kConnecting            ? LinkFailureText(failure)
                          : event == PoolEvent::kTimedOut && failure ? LinkFailureText(failure)
                                                                     : PoolEventText(event);
        // Only a timeout names the period, here " within 30 s".
        const std::string within =
            event == PoolEvent::kTimedOut ? " within " + std::to_string(kOnlineWaitMs / 1000) + " s" : "";
        return Fail("the device did not come online" + within + ": " + why);
    }
    std::vector<char> reply(256 * 1024);
    // The vector starts zeroed and the call is told one byte less than its size, so the last byte
    // stays 0 and ends the text for printf.
    if (!NET_KEConfig(kDeviceId, args[3], reply.data(), static_cast<int>(reply.size()) - 1))
        return Fail("the device did not answer");
    std::printf("%s\n", reply.data());
    return 0;
}

int Watch(std::span<char*> args) {
    if (args.size() != 3) return Fail("watch needs UID USER PASSWORD");
    PoolMessages messages(kDeviceId, 0);
    if (!messages.Ok()) return Fail("no message window");
    if (!NET_TUTKAddDeviceConnect(kDeviceId, args[0], args[1], args[2]))
        return Fail("the device could not be registered");
    // Connection failures are printed and the watch goes on; only an interrupt ends it, with
    // status 0.
    for (;;) {
        const PoolEvent event = messages.Next();
        if (event == PoolEvent::kInterrupted) return 0;
        const std::string why = event == PoolEvent::kConnecting ? LinkFailureText(messages.Reason()) : "";
        std::printf("%s%s\n", PoolEventText(event), why.empty() ? "" : (" (" + why + ")").c_str());
        // Without the flush, events sent to a pipe or file would sit in the buffer while the watch
        // runs.
        std::fflush(stdout);
    }
}

}  // namespace

std::vector<Subcommand> DeviceSubcommands() {
    return {{"command", "UID USER PASSWORD JSON", Command}, {"watch", "UID USER PASSWORD", Watch}};
}

}  // namespace cli
