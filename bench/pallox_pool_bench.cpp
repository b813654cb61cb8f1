// The device connection pool and the command channel of libPallox.so against `camsim --count N`
// behind p2pd on loopback:
//  - time until every registered device answers a login check through the pool,
//  - CPU of the idle pool (keep-alives every 10 s) per device,
//  - NET_KEConfig round trip (median, 99th percentile) beside the same frame exchanged with the
//    bare PPCS calls on a session of its own to the same device, as a ratio: the two alternate
//    in blocks for three rounds (--rounds), and the ratios are the medians of the rounds'.
#include "PPCS_API.h"
#include "Pallox.h"
#include "support/child_process.h"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>
#include "round_stats.h"

using camsim::testing::ChildProcess;
using Clock = std::chrono::steady_clock;

namespace {

using bench::Load;
using bench::Median;

// Starts p2pd and camsim as child processes, registers the devices with the library in this
// process, and measures three things in a fixed order: coming online, idling, then round trips.
// The order matters, because the bare PPCS session is opened only after the idle span and so adds
// nothing to the pool's CPU figure. Device handles run from 1 while DID numbers run from 0. This
// DID is therefore what Did(0) yields and belongs to handle 1, which lets both sides of the
// comparison talk to the same device.
constexpr const char* kFirstDid = "PXBENCH-000000-POOL";

// User plus system time of this process with all its threads, so the library's own threads count.
// RUSAGE_SELF leaves out the running p2pd and camsim children.
double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

std::string Did(int index) {
    char did[32];
    std::snprintf(did, sizeof did, "PXBENCH-%06d-POOL", index);
    return did;
}

std::string CheckUser() { return R"({"pro":"check_user","cmd":100,"user":"admin","pwd":"pw"})"; }

// The zeroed buffer and the size one short of it keep a terminator at the end for strstr. A failed
// call and a reply without result 0 both count as not accepted.
bool Accepted(int device) {
    char reply[1024] = {};
    return NET_KEConfig(device, CheckUser().c_str(), reply, sizeof reply - 1) &&
           std::strstr(reply, "\"result\":0");
}

struct Percentiles {
    double median, p99;
};
// Takes a copy, so sorting leaves the caller's samples in order. There must be at least one
// sample; main refuses counts below 1. With 2000 samples the indices are 1000 and 1980, with a
// single sample both are 0.
Percentiles Summarise(std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    return {samples[samples.size() / 2], samples[samples.size() * 99 / 100]};
}

std::vector<double> LibraryRoundTrips(int device, int count) {
    std::vector<double> samples;
    char reply[1024];
    for (int i = 0; i < count; ++i) {
        auto start = Clock::now();
        NET_KEConfig(device, CheckUser().c_str(), reply, sizeof reply - 1);
        samples.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    return samples;
}

// The same request and reply with the bare PPCS calls: header and payload in one write, header
// then payload read.
std::vector<double> RawRoundTrips(int session, int count) {
    std::vector<double> samples;
    std::string text = CheckUser();
    std::string frame(12, '\0');
    // The payload length comes first: the request is 56 bytes long, so the whole frame is 68.
    uint32_t header[3] = {static_cast<uint32_t>(text.size()), 0x80A0, 0};
    std::memcpy(frame.data(), header, 12);  // the bench runs on little-endian machines only
    frame += text;
    char reply[1024];
    for (int i = 0; i < count; ++i) {
        auto start = Clock::now();
        PPCS_Write(session, 0, frame.data(), static_cast<int>(frame.size()));
        // PPCS_Read takes the size by pointer and writes back what it read, so it is set anew
        // before both reads.
        int size = 12;
        PPCS_Read(session, 0, reply, &size, 10000);
        uint32_t length;
        std::memcpy(&length, reply, 4);
        // The reply's first header field gives the payload length, capped here at the 1024 bytes
        // of the buffer.
        size = static_cast<int>(std::min<uint32_t>(length, sizeof reply));
        PPCS_Read(session, 0, reply, &size, 10000);
        samples.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    return samples;
}

}  // namespace

int main(int argc, char** argv) {
    int devices = 256, idleSeconds = 30, roundTrips = 2000, rounds = 3;
    // Options come in pairs. An unknown name is skipped along with its value, and a last name
    // without a value is ignored.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--devices")) devices = std::atoi(argv[i + 1]);
        if (!std::strcmp(argv[i], "--idle-seconds")) idleSeconds = std::atoi(argv[i + 1]);
        if (!std::strcmp(argv[i], "--round-trips")) roundTrips = std::atoi(argv[i + 1]);
        if (!std::strcmp(argv[i], "--rounds")) rounds = std::atoi(argv[i + 1]);
    }
    // atoi gives 0 for text that is not a number, so such values end up here too.
    if (devices <= 0 || idleSeconds <= 0 || roundTrips <= 0 || rounds <= 0) {
        std::fprintf(stderr,
                     "usage: pallox_pool_bench [--devices N] [--idle-seconds S] [--round-trips N] "
                     "[--rounds N]\n");
        return 2;
    }
    auto folder = std::filesystem::canonical("/proc/self/exe").parent_path();
    // The final 0 keeps a value the caller has already set.
    setenv("PX_PROGRAM_DIR", folder.c_str(), 0);
    ChildProcess p2pd("p2pd", {"--port", "0", "-q"});
    auto service = p2pd.ReadLine(10000);
    if (!service || service->find(" init ") == std::string::npos) {
        std::fprintf(stderr, "pallox_pool_bench: p2pd did not start\n");
        return 1;
    }
    // Skips the 6 characters of " init "; the rest of the line goes to camsim and to the library.
    std::string init = service->substr(service->find(" init ") + 6);
    ChildProcess camsim(
        "camsim", {"--p2pd", init, "--did", kFirstDid, "--count", std::to_string(devices), "--user", "admin",
                   "--password", "pw", "--size", "160x96", "--fps", "5", "--audio", "none"});
    auto ready = camsim.ReadLine(120000);
    if (!ready || ready->find("ready") == std::string::npos) {
        std::fprintf(stderr, "pallox_pool_bench: camsim did not start\n");
        return 1;
    }
    // Overwrites an inherited value, and does so before NET_Startup, so that this run's p2pd is
    // the one named.
    setenv("PX_P2P_INIT_STRING", init.c_str(), 1);
    NET_Startup(0, 0, nullptr, 0);

    // The clock starts before the registrations, so their cost is part of the time to come online.
    auto start = Clock::now();
    for (int i = 0; i < devices; ++i) NET_TUTKAddDeviceConnect(i + 1, Did(i).c_str(), "admin", "pw");
    std::vector<bool> online(static_cast<size_t>(devices));
    int count = 0;
    // Each sweep asks only the devices that have not answered yet, so none is counted twice. The
    // 120 s limit is checked between sweeps, and a sweep under way is finished first.
    while (count < devices && Clock::now() - start < std::chrono::seconds(120)) {
        for (int i = 0; i < devices; ++i)
            if (!online[size_t(i)] && Accepted(i + 1)) online[size_t(i)] = true, ++count;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    double allOnline = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("pool: %d of %d devices online after %.2f s\n", count, devices, allOnline);

    double cpuBefore = CpuSeconds();
    std::this_thread::sleep_for(std::chrono::seconds(idleSeconds));
    double idleCpu = CpuSeconds() - cpuBefore;
    // For example, 0.3 s of CPU over 30 s with 256 devices prints 1.000 % and 39.06 us. The
    // divisor is the number registered, not the number that came online.
    std::printf("pool idle: %.3f %% of one core for %d devices (%.2f us CPU per device per second)\n",
                100.0 * idleCpu / idleSeconds, devices, 1e6 * idleCpu / idleSeconds / devices);

    PPCS_Initialize(init.c_str());
    const int session = PPCS_Connect(kFirstDid, 31, 0);
    // Without a raw session the comparison is left out, but the exit code does not change for it.
    if (session < 0) {
        std::printf("NET_KEConfig: no raw session to %s (%d)\n", kFirstDid, session);
    } else {
        std::vector<double> libraryMedians, libraryP99s, bareMedians, bareP99s, medianRatios, p99Ratios;
        for (int round = 0; round < rounds; ++round) {
            const Percentiles lib = Summarise(LibraryRoundTrips(1, roundTrips));
            const Percentiles bare = Summarise(RawRoundTrips(session, roundTrips));
            libraryMedians.push_back(lib.median);
            libraryP99s.push_back(lib.p99);
            bareMedians.push_back(bare.median);
            bareP99s.push_back(bare.p99);
            // Each ratio pairs two blocks run back to back. The median of these can differ from
            // the ratio of the printed medians: library 120, 300, 130 against bare 100, 200, 130
            // gives ratios 1.2, 1.5, 1.0 and so 1.2, while the medians 130 and 130 would give 1.0.
            medianRatios.push_back(lib.median / bare.median);
            p99Ratios.push_back(lib.p99 / bare.p99);
            std::printf(
                "round %d: NET_KEConfig %.1f / %.1f us, bare PPCS %.1f / %.1f us (median / p99), "
                "ratio %.2f / %.2f, load %.1f\n",
                round + 1, lib.median, lib.p99, bare.median, bare.p99, medianRatios.back(), p99Ratios.back(),
                Load());
        }
        PPCS_Close(session);
        std::printf("NET_KEConfig round trip: median %.1f us, p99 %.1f us\n", Median(libraryMedians),
                    Median(libraryP99s));
        std::printf("bare PPCS round trip:    median %.1f us, p99 %.1f us\n", Median(bareMedians),
                    Median(bareP99s));
        std::printf("ratio NET_KEConfig / bare PPCS: median %.2f, p99 %.2f (medians of %d rounds)\n",
                    Median(medianRatios), Median(p99Ratios), rounds);
    }
    NET_Cleanup();
    PPCS_DeInitialize();
    // Success depends only on every device having come online; the timings and ratios are printed,
    // not judged.
    return count == devices ? 0 : 1;
}
