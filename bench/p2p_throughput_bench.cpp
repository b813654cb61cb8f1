// Throughput of one P2P session on loopback against a plain TCP socket pair moving the same bytes
// with the same write and read sizes, side by side. Prints MB/s of each and the ratio, for a direct
// session and for one relayed through p2pd (which runs in the bench process, on its own thread).
// The relayed session is also set against the pair's bytes taking two TCP hops through a minimal
// forwarder (a thread in the bench process splicing through a pipe of p2pd's size), which does
// the relay's forwarding and nothing else.
// Each round runs the four one after the other, so that the load of a shared machine falls on all
// of them alike; the figures are the medians of the rounds, the ratios the medians of each round's
// ratios (the load average is printed beside each round). CPU time (both ends, and p2pd for the
// relayed session) per GB moved is printed beside, being steadier than the speed on a busy machine.
// Build with the release preset.
//
//   p2p_throughput_bench [megabytes per run, default 512] [chunk bytes, default 65536] [rounds, default 3]

#include "PPCS_API.h"
#include "p2p_device.h"

#include "rendezvous.h"
#include "round_stats.h"
#include "socket_util.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Figures {
    double megabytesPerSecond;
    double cpuSecondsPerGigabyte;
};

double CpuSeconds(const rusage& usage) {
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double ProcessCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return CpuSeconds(usage);
}

Figures FiguresOf(size_t bytes, Clock::duration took, double cpu) {
    double megabytes = static_cast<double>(bytes) / (1024.0 * 1024.0);
    return {megabytes / std::chrono::duration<double>(took).count(), cpu / (megabytes / 1024.0)};
}

// Both ends of a TCP connection made by hand on loopback, blocking.
std::pair<px::p2p::Fd, px::p2p::Fd> ConnectedPair() {
    using namespace px::p2p;
    Fd listener = ListenOn({0x7F000001u, 0});
    Endpoint at = *LocalEndpoint(listener.Get());
    Fd from = ConnectTo(at, std::chrono::seconds(3));
    Fd to;
    while (!(to = AcceptFrom(listener.Get()))) std::this_thread::yield();
    SetNonBlocking(from.Get(), false);
    SetNonBlocking(to.Get(), false);
    return {std::move(from), std::move(to)};
}

// The least a relay does: moves what one socket receives into the other through a kernel pipe
// of p2pd's size, never touching the bytes, until the sender's end.
void Forward(int from, int to) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) return;
    const px::p2p::Fd pipeOut(ends[0]), pipeIn(ends[1]);
    fcntl(pipeIn.Get(), F_SETPIPE_SZ, 1024 * 1024);
    for (ssize_t in; (in = splice(from, nullptr, pipeIn.Get(), nullptr, 1024 * 1024, SPLICE_F_MOVE)) > 0;) {
        for (ssize_t out; in > 0; in -= out) {
            out = splice(pipeOut.Get(), nullptr, to, nullptr, static_cast<size_t>(in), SPLICE_F_MOVE);
            if (out <= 0) return;  // the reader has gone
        }
    }
    shutdown(to, SHUT_WR);
}

// The same bytes through a TCP connection made by hand on loopback; forwarded: through two
// connections and a minimal relay thread between them, the reference for a relayed session.
Figures PlainTcp(size_t total, size_t chunk, bool forwarded) {
    px::p2p::Fd writer, reader, relayIn, relayOut;
    std::tie(writer, reader) = ConnectedPair();
    if (forwarded) {
        relayIn = std::move(reader);
        std::tie(relayOut, reader) = ConnectedPair();
    }
    std::vector<char> out(chunk, 'x');
    auto start = Clock::now();
    double cpuStart = ProcessCpuSeconds();
    std::thread sender([&] {
        for (size_t sent = 0; sent < total;) {
            ssize_t n = send(writer.Get(), out.data(), std::min(chunk, total - sent), MSG_NOSIGNAL);
            if (n <= 0) return;
            sent += static_cast<size_t>(n);
        }
    });
    std::thread relay;
    if (forwarded) relay = std::thread(Forward, relayIn.Get(), relayOut.Get());
    std::vector<char> in(chunk);
    for (size_t got = 0; got < total;) {
        ssize_t n = recv(reader.Get(), in.data(), std::min(chunk, total - got), MSG_WAITALL);
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    auto took = Clock::now() - start;
    sender.join();
    writer.Reset();
    if (relay.joinable()) relay.join();
    return FiguresOf(total, took, ProcessCpuSeconds() - cpuStart);
}

// The device end: registers, takes one session and writes total bytes on channel 1. Runs in a
// process of its own (the bench starts itself again with --device), as a camera would, so that each
// end has its own I/O thread. Reports registration by one byte on standard output.
int RunDevice(const std::string& initString, const std::string& did, bool relayed, size_t total,
              size_t chunk) {
    st_P2P_DeviceOptions options{nullptr, 0, static_cast<char>(relayed ? 1 : 0)};
    int device = P2P_DeviceRegister(initString.c_str(), did.c_str(), &options);
    char registered = device >= 0 ? 1 : 0;
    if (write(STDOUT_FILENO, &registered, 1) != 1 || device < 0) return 1;
    int server = P2P_DeviceAccept(device, 10000, nullptr);
    std::vector<char> out(chunk, 'x');
    for (size_t sent = 0; server >= 0 && sent < total;) {
        int size = static_cast<int>(std::min(chunk, total - sent));
        if (PPCS_Write(server, 1, out.data(), size) != size) return 1;
        sent += static_cast<size_t>(size);
    }
    // Stay until the client has read everything and closed.
    char byte;
    int size = 1;
    PPCS_Read(server, 0, &byte, &size, 60000);
    return 0;
}

// The same bytes from a device to a client over channel 1 of one session.
Figures Session(const std::string& initString, bool relayed, size_t total, size_t chunk) {
    static int serial = 0;
    std::string did = "PXBENCH-" + std::to_string(++serial);
    int ready[2];
    if (pipe(ready) != 0) std::exit(1);
    pid_t child = fork();
    if (child == 0) {
        dup2(ready[1], STDOUT_FILENO);
        std::string bytes = std::to_string(total), chunkText = std::to_string(chunk);
        execl("/proc/self/exe", "p2p_throughput_bench", "--device", initString.c_str(), did.c_str(),
              relayed ? "relayed" : "direct", bytes.c_str(), chunkText.c_str(), nullptr);
        _exit(127);
    }
    close(ready[1]);
    char registered = 0;
    if (read(ready[0], &registered, 1) != 1 || !registered) {
        std::fprintf(stderr, "the device could not register\n");
        std::exit(1);
    }
    close(ready[0]);
    int client = PPCS_Connect(did.c_str(), 31, 0);
    if (client < 0) {
        std::fprintf(stderr, "cannot open a session (%d)\n", client);
        std::exit(1);
    }
    std::vector<char> in(chunk);
    auto start = Clock::now();
    double cpuStart = ProcessCpuSeconds();
    for (size_t got = 0; got < total;) {
        int size = static_cast<int>(std::min(chunk, total - got));
        if (PPCS_Read(client, 1, in.data(), &size, 10000) != PPCS_OK) break;
        got += static_cast<size_t>(size);
    }
    auto took = Clock::now() - start;
    double cpu = ProcessCpuSeconds() - cpuStart;
    PPCS_Close(client);
    rusage device{};
    wait4(child, nullptr, 0, &device);
    return FiguresOf(total, took, cpu + CpuSeconds(device));
}

// The medians of speed and of CPU time, each on its own.
Figures Median(const std::vector<Figures>& runs) {
    auto middle = [&](double Figures::*field) {
        std::vector<double> values;
        for (const Figures& run : runs) values.push_back(run.*field);
        return bench::Median(values);
    };
    return {middle(&Figures::megabytesPerSecond), middle(&Figures::cpuSecondsPerGigabyte)};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 7 && std::string(argv[1]) == "--device") {
        return RunDevice(argv[2], argv[3], std::string(argv[4]) == "relayed",
                         std::strtoull(argv[5], nullptr, 10), std::strtoull(argv[6], nullptr, 10));
    }
    size_t megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 512;
    size_t chunk = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 65536;
    int rounds = argc > 3 ? std::atoi(argv[3]) : 3;
    size_t total = megabytes * 1024 * 1024;
    if (total == 0 || chunk == 0 || chunk > (1u << 30) || rounds < 1) {
        std::fprintf(stderr, "usage: p2p_throughput_bench [megabytes] [chunk bytes] [rounds]\n");
        return 2;
    }

    px::p2p::ServiceConfig config;
    config.service = {0x7F000001u, 0};
    config.relays = {{0x7F4D0001u, 0}};
    config.verbosity = 0;
    px::p2p::Rendezvous service(config);
    if (std::string error = service.Open(); !error.empty()) {
        std::fprintf(stderr, "p2pd: %s\n", error.c_str());
        return 1;
    }
    std::thread serviceThread([&] { service.Run(); });
    PPCS_Initialize(service.InitString().c_str());

    std::printf("%zu MB per run, %zu-byte writes and reads, median of %d rounds\n", megabytes, chunk, rounds);
    std::vector<Figures> tcps, forwardeds, directs, relayeds;
    // Per round, each session's speed and CPU per GB against the references of the same round: the
    // direct session against the TCP pair, the relayed one against both the pair and the pair
    // through a minimal forwarder (two hops, as the relay makes).
    std::vector<Figures> directRatios, relayedRatios, relayedForwardedRatios;
    const auto against = [](const Figures& run, const Figures& reference) {
        return Figures{run.megabytesPerSecond / reference.megabytesPerSecond,
                       run.cpuSecondsPerGigabyte / reference.cpuSecondsPerGigabyte};
    };
    for (int round = 0; round < rounds; ++round) {
        tcps.push_back(PlainTcp(total, chunk, false));
        forwardeds.push_back(PlainTcp(total, chunk, true));
        directs.push_back(Session(service.InitString(), false, total, chunk));
        relayeds.push_back(Session(service.InitString(), true, total, chunk));
        directRatios.push_back(against(directs.back(), tcps.back()));
        relayedRatios.push_back(against(relayeds.back(), tcps.back()));
        relayedForwardedRatios.push_back(against(relayeds.back(), forwardeds.back()));
        std::printf(
            "  round %d: TCP %.1f, forwarded %.1f, direct %.1f (%.2f), relayed %.1f MB/s (%.2f, %.2f of "
            "forwarded); CPU per GB ratio direct %.2f, relayed %.2f (%.2f of forwarded); load %.1f\n",
            round + 1, tcps.back().megabytesPerSecond, forwardeds.back().megabytesPerSecond,
            directs.back().megabytesPerSecond, directRatios.back().megabytesPerSecond,
            relayeds.back().megabytesPerSecond, relayedRatios.back().megabytesPerSecond,
            relayedForwardedRatios.back().megabytesPerSecond, directRatios.back().cpuSecondsPerGigabyte,
            relayedRatios.back().cpuSecondsPerGigabyte, relayedForwardedRatios.back().cpuSecondsPerGigabyte,
            bench::Load());
    }
    std::printf(
        "                                  speed          ratio   CPU per GB   ratio   (ratios: medians of "
        "the rounds')\n");
    for (auto [name, references] : {std::pair{"plain TCP socket pair       ", tcps},
                                    std::pair{"TCP pair through a forwarder", forwardeds}}) {
        Figures reference = Median(references);
        std::printf("%s   %9.1f MB/s           %6.2f s\n", name, reference.megabytesPerSecond,
                    reference.cpuSecondsPerGigabyte);
    }
    for (auto [name, runs, ratios] :
         {std::tuple{"P2P session, direct         ", directs, Median(directRatios)},
          std::tuple{"P2P session, relayed        ", relayeds, Median(relayedRatios)},
          std::tuple{"  relayed against forwarder ", relayeds, Median(relayedForwardedRatios)}}) {
        Figures run = Median(runs);
        std::printf("%s   %9.1f MB/s   %5.2f   %6.2f s     %5.2f\n", name, run.megabytesPerSecond,
                    ratios.megabytesPerSecond, run.cpuSecondsPerGigabyte, ratios.cpuSecondsPerGigabyte);
    }

    PPCS_DeInitialize();
    service.Stop();
    serviceThread.join();
    return 0;
}
