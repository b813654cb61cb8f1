// Throughput of one P2P session on loopback against a plain TCP socket pair moving the same bytes
// with the same write and read sizes, side by side. Prints MB/s of each and the ratio, for a direct
// session and for one relayed through p2pd (which runs in the bench process, on its own thread).
// Build with the release preset.
//
//   p2p_throughput_bench [megabytes per run, default 512] [chunk bytes, default 65536]

#include "PPCS_API.h"
#include "p2p_device.h"

#include "rendezvous.h"
#include "socket_util.h"

#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRuns = 3;

double megabytesPerSecond(size_t bytes, Clock::duration took) {
    return static_cast<double>(bytes) / (1024.0 * 1024.0) / std::chrono::duration<double>(took).count();
}

// The same bytes through a TCP connection made by hand on loopback.
double plainTcp(size_t total, size_t chunk) {
    using namespace px::p2p;
    Fd listener = listenOn({0x7F000001u, 0});
    Endpoint at = *localEndpoint(listener.get());
    Fd writer = connectTo(at, std::chrono::seconds(3));
    Fd reader;
    while (!(reader = acceptFrom(listener.get()))) std::this_thread::yield();
    setNonBlocking(reader.get(), false);
    setNonBlocking(writer.get(), false);
    std::vector<char> out(chunk, 'x');
    auto start = Clock::now();
    std::thread sender([&] {
        for (size_t sent = 0; sent < total;) {
            ssize_t n = send(writer.get(), out.data(), std::min(chunk, total - sent), MSG_NOSIGNAL);
            if (n <= 0) return;
            sent += static_cast<size_t>(n);
        }
    });
    std::vector<char> in(chunk);
    for (size_t got = 0; got < total;) {
        ssize_t n = recv(reader.get(), in.data(), std::min(chunk, total - got), MSG_WAITALL);
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    auto took = Clock::now() - start;
    sender.join();
    return megabytesPerSecond(total, took);
}

// The device end: registers, takes one session and writes total bytes on channel 1. Runs in a
// process of its own (the bench starts itself again with --device), as a camera would, so that each
// end has its own I/O thread. Reports registration by one byte on standard output.
int runDevice(const std::string& initString, const std::string& did, bool relayed, size_t total,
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
double session(const std::string& initString, bool relayed, size_t total, size_t chunk) {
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
    for (size_t got = 0; got < total;) {
        int size = static_cast<int>(std::min(chunk, total - got));
        if (PPCS_Read(client, 1, in.data(), &size, 10000) != PPCS_OK) break;
        got += static_cast<size_t>(size);
    }
    auto took = Clock::now() - start;
    PPCS_Close(client);
    waitpid(child, nullptr, 0);
    return megabytesPerSecond(total, took);
}

double best(const std::function<double()>& run) {
    double result = 0;
    for (int i = 0; i < kRuns; ++i) result = std::max(result, run());
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 7 && std::string(argv[1]) == "--device") {
        return runDevice(argv[2], argv[3], std::string(argv[4]) == "relayed",
                         std::strtoull(argv[5], nullptr, 10), std::strtoull(argv[6], nullptr, 10));
    }
    size_t megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 512;
    size_t chunk = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 65536;
    size_t total = megabytes * 1024 * 1024;
    if (total == 0 || chunk == 0 || chunk > (1u << 30)) {
        std::fprintf(stderr, "usage: p2p_throughput_bench [megabytes] [chunk bytes]\n");
        return 2;
    }

    px::p2p::ServiceConfig config;
    config.service = {0x7F000001u, 0};
    config.relays = {{0x7F4D0001u, 0}};
    config.verbosity = 0;
    px::p2p::Rendezvous service(config);
    if (std::string error = service.open(); !error.empty()) {
        std::fprintf(stderr, "p2pd: %s\n", error.c_str());
        return 1;
    }
    std::thread serviceThread([&] { service.run(); });
    PPCS_Initialize(service.initString().c_str());

    std::printf("%zu MB per run, %zu-byte writes and reads, best of %d runs\n", megabytes, chunk, kRuns);
    double tcp = best([&] { return plainTcp(total, chunk); });
    double direct = best([&] { return session(service.initString(), false, total, chunk); });
    double relayed = best([&] { return session(service.initString(), true, total, chunk); });
    std::printf("plain TCP socket pair   %9.1f MB/s\n", tcp);
    std::printf("P2P session, direct    %9.1f MB/s   ratio to TCP %.2f\n", direct, direct / tcp);
    std::printf("P2P session, relayed   %9.1f MB/s   ratio to TCP %.2f\n", relayed, relayed / tcp);

    PPCS_DeInitialize();
    service.stop();
    serviceThread.join();
    return 0;
}
