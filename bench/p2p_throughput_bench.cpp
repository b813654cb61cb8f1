// Throughput of one P2P session on loopback against a plain TCP socket pair moving the same bytes
// with the same write and read sizes, side by side. Prints MB/s of each and the ratio, for a direct
// session and for one relayed through p2pd (which runs in the bench process, on its own thread).
// Each round runs the three one after the other, so that the load of a shared machine falls on all
// of them alike; the figures are the medians of the rounds, the ratios the medians of each round's
// ratios (the load average is printed beside each round). CPU time (both ends, and p2pd for the
// relayed session) per GB moved is printed beside, being steadier than the speed on a busy machine.
// Build with the release preset.
//
//   p2p_throughput_bench [megabytes per run, default 512] [chunk bytes, default 65536] [rounds, default 3]

#include "PPCS_API.h"
#include "p2p_device.h"

#include "rendezvous.h"
#include "socket_util.h"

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

// The same bytes through a TCP connection made by hand on loopback.
Figures PlainTcp(size_t total, size_t chunk) {
    using namespace px::p2p;
    Fd listener = ListenOn({0x7F000001u, 0});
    Endpoint at = *LocalEndpoint(listener.Get());
    Fd writer = ConnectTo(at, std::chrono::seconds(3));
    Fd reader;
    while (!(reader = AcceptFrom(listener.Get()))) std::this_thread::yield();
    SetNonBlocking(reader.Get(), false);
    SetNonBlocking(writer.Get(), false);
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
    std::vector<char> in(chunk);
    for (size_t got = 0; got < total;) {
        ssize_t n = recv(reader.Get(), in.data(), std::min(chunk, total - got), MSG_WAITALL);
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    auto took = Clock::now() - start;
    sender.join();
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
Figures Median(std::vector<Figures> runs) {
    auto middle = [&](auto field) {
        std::vector<double> values;
        for (const Figures& run : runs) values.push_back(run.*field);
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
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
    std::vector<Figures> tcps, directs, relayeds;
    // Per round, each session's speed and CPU per GB against the TCP pair of the same round.
    std::vector<Figures> directRatios, relayedRatios;
    const auto against = [](const Figures& run, const Figures& tcp) {
        return Figures{run.megabytesPerSecond / tcp.megabytesPerSecond,
                       run.cpuSecondsPerGigabyte / tcp.cpuSecondsPerGigabyte};
    };
    for (int round = 0; round < rounds; ++round) {
        tcps.push_back(PlainTcp(total, chunk));
        directs.push_back(Session(service.InitString(), false, total, chunk));
        relayeds.push_back(Session(service.InitString(), true, total, chunk));
        directRatios.push_back(against(directs.back(), tcps.back()));
        relayedRatios.push_back(against(relayeds.back(), tcps.back()));
        double load[1] = {0};
        getloadavg(load, 1);
        std::printf(
            "  round %d: TCP %.1f, direct %.1f (%.2f), relayed %.1f MB/s (%.2f); CPU per GB ratio direct "
            "%.2f, relayed %.2f; load %.1f\n",
            round + 1, tcps.back().megabytesPerSecond, directs.back().megabytesPerSecond,
            directRatios.back().megabytesPerSecond, relayeds.back().megabytesPerSecond,
            relayedRatios.back().megabytesPerSecond, directRatios.back().cpuSecondsPerGigabyte,
            relayedRatios.back().cpuSecondsPerGigabyte, load[0]);
    }
    Figures tcp = Median(tcps), direct = Median(directs), relayed = Median(relayeds);
    std::printf(
        "                          speed          ratio   CPU per GB   ratio   (ratios: medians of the "
        "rounds')\n");
    std::printf("plain TCP socket pair   %9.1f MB/s           %6.2f s\n", tcp.megabytesPerSecond,
                tcp.cpuSecondsPerGigabyte);
    for (auto [name, run, ratios] : {std::tuple{"P2P session, direct ", direct, Median(directRatios)},
                                     std::tuple{"P2P session, relayed", relayed, Median(relayedRatios)}}) {
        std::printf("%s    %9.1f MB/s   %5.2f   %6.2f s     %5.2f\n", name, run.megabytesPerSecond,
                    ratios.megabytesPerSecond, run.cpuSecondsPerGigabyte, ratios.cpuSecondsPerGigabyte);
    }

    PPCS_DeInitialize();
    service.Stop();
    serviceThread.join();
    return 0;
}
