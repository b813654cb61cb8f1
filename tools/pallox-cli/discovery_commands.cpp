// discover: probes the LAN and prints every answer for a few seconds.
#include "cli.h"

#include "Pallox.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace cli {
namespace {

void PrintReply(NET_SEARCH, int, const char* text, uintptr_t) {
    // A callback without text has nothing to print.
    if (!text) return;
    std::printf("%s\n\n", text);
    std::fflush(stdout);
}

int Discover(std::span<char*> args) {
    if (args.size() > 2) return Fail("discover takes [PORT] [SECONDS]");
    // Without arguments the port is 0 and the search lasts 3 seconds. A SECONDS that is not a
    // number reads as 0 and is refused below.
    int port = args.size() > 0 ? std::atoi(args[0]) : 0;
    int seconds = args.size() > 1 ? std::atoi(args[1]) : 3;
    if (port < 0 || port > 65535 || seconds <= 0) return Fail("PORT must be 0..65535 and SECONDS positive");
    NET_SEARCH search = NET_Client_StartDiscover(0, port, PrintReply);
    if (!search) return Fail("the search could not start");
    // PrintReply prints the answers while this thread sleeps; the search is stopped before the
    // command returns.
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    NET_Client_StopDiscover(search);
    return 0;
}

}  // namespace

std::vector<Subcommand> DiscoverySubcommands() { return {{"discover", "[PORT] [SECONDS]", Discover}}; }

}  // namespace cli
