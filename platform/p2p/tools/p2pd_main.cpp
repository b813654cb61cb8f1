// p2pd: the P2P service (rendezvous and relay). See docs/p2p.md.
#include "rendezvous.h"

#include "p2p_service.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// A signal handler gets no context argument, so this is its way to the server on main's stack. It
// is set only between a successful Open and the return of Run, and is null otherwise.
px::p2p::Rendezvous* gServer = nullptr;

void OnSignal(int) {
    if (gServer) gServer->Stop();
}

void Usage(FILE* out) {
    std::fprintf(out,
                 "usage: p2pd [options]\n"
                 "  --bind ADDRESS      IPv4 address of the service (default 127.0.0.1)\n"
                 "  --port PORT         TCP port of the service, 0 for any free one (default %d)\n"
                 "  --relay ADDRESS[:PORT]\n"
                 "                      also serve the relay on this address; repeatable. Without it\n"
                 "                      the service address is the relay. PORT defaults to --port.\n"
                 "                      Use %s and %s to make relayed\n"
                 "                      sessions show as such to the device library.\n"
                 "  -v, --verbose       more log lines (repeat for every connection)\n"
                 "  -q, --quiet         errors only\n"
                 "  -h, --help          this text\n"
                 "Once listening, p2pd prints one line to standard output:\n"
                 "  ready service A.B.C.D:PORT relays A.B.C.D:PORT[,...] init INITSTRING\n",
                 P2P_DEFAULT_PORT, P2P_RELAY_ADDRESS_1, P2P_RELAY_ADDRESS_2);
}

// Takes the whole text or nothing, and leaves port alone on failure. strtol reads "" as 0 with
// nothing left over, so the empty text needs its own test; "80x" fails on the rest, and an
// overflowing number comes back as the largest or smallest long and fails the range.
bool ParsePort(const char* text, uint16_t& port) {
    char* end = nullptr;
    long value = std::strtol(text, &end, 10);
    if (!*text || *end || value < 0 || value > 65535) return false;
    port = static_cast<uint16_t>(value);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace px::p2p;
    ServiceConfig config;
    std::vector<std::string> relays;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Advances the loop's own i, so the value is not read again as an option.
        auto value = [&]() -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "p2pd: %s needs a value\n", arg.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        if (arg == "--bind") {
            auto address = ParseAddress(value());
            if (!address) {
                std::fprintf(stderr, "p2pd: --bind needs a dotted IPv4 address\n");
                return 2;
            }
            config.service.address = *address;
        } else if (arg == "--port") {
            if (!ParsePort(value(), config.service.port)) {
                std::fprintf(stderr, "p2pd: --port needs a number 0..65535\n");
                return 2;
            }
        } else if (arg == "--relay") {
            relays.push_back(value());
        } else if (arg == "-v" || arg == "--verbose") {
            ++config.verbosity;
        } else if (arg == "-q" || arg == "--quiet") {
            // Options apply in order: "-q -v" ends at 1, "-v -q" at 0.
            config.verbosity = 0;
        } else if (arg == "-h" || arg == "--help") {
            Usage(stdout);
            return 0;
        } else {
            std::fprintf(stderr, "p2pd: unknown option %s\n", arg.c_str());
            Usage(stderr);
            return 2;
        }
    }
    for (const std::string& relay : relays) {
        size_t colon = relay.find(':');
        auto address = ParseAddress(relay.substr(0, colon));
        uint16_t port = config.service.port;
        if (!address || (colon != std::string::npos && !ParsePort(relay.c_str() + colon + 1, port))) {
            std::fprintf(stderr, "p2pd: --relay needs ADDRESS or ADDRESS:PORT, not %s\n", relay.c_str());
            return 2;
        }
        config.relays.push_back({*address, port});
    }

    Rendezvous server(config);
    // Open returns the error text, empty on success. Exit code 1 stands for this failure, 2 for a
    // bad command line.
    if (std::string error = server.Open(); !error.empty()) {
        std::fprintf(stderr, "p2pd: %s\n", error.c_str());
        return 1;
    }
    gServer = &server;
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    // Writing to a connection the peer has closed would otherwise end the process; ignored, it
    // becomes an error of that write.
    std::signal(SIGPIPE, SIG_IGN);

    auto text = [](const Endpoint& endpoint) {
        return FormatAddress(endpoint.address) + ':' + std::to_string(endpoint.port);
    };
    std::string relayList;
    for (const Endpoint& relay : server.RelayEndpoints())
        relayList += (relayList.empty() ? "" : ",") + text(relay);
    // The endpoints come from the opened server, not from config, where --port 0 names no real
    // port.
    std::printf("ready service %s relays %s init %s\n", text(server.ServiceEndpoint()).c_str(),
                relayList.c_str(), server.InitString().c_str());
    // Output to a pipe is buffered in full, so without the flush a program waiting for this line
    // might not see it while Run is working.
    std::fflush(stdout);
    server.Run();
    // The server is destroyed when main returns, so a late signal must not find its address here.
    gServer = nullptr;
    return 0;
}
