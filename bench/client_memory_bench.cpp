// Resident memory per live client: `pallox-cli wall N` (headless display, no sound device) against
// `camsim --count N` behind p2pd on loopback, read from /proc after a fixed run. Prints the
// process's resident MiB for each wall, MiB per client (the whole process over N), and the cost
// of one more client (the slope between the smallest and the largest wall), each beside the
// 4 MiB per client target as a ratio. Build with the release preset.
//
//   client_memory_bench [--seconds S, default 30] [--walls N,M,..., default 16,36]

#include "support/child_process.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

using camsim::testing::ChildProcess;
using Clock = std::chrono::steady_clock;

namespace {

constexpr double kTargetMiB = 4.0;

// VmRSS of a process in MiB; nullopt when it has gone.
std::optional<double> ResidentMiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) != 0) continue;
        std::istringstream fields(line.substr(6));
        double kib = 0;
        if (fields >> kib) return kib / 1024.0;
    }
    return std::nullopt;
}

struct WallResult {
    int clients = 0;
    double residentMiB = 0;
    int streaming = 0;  // clients that reported streaming during the run
};

// One wall for `seconds`: the cameras, then the client process, which is measured at the end.
std::optional<WallResult> RunWall(const std::string& init, int clients, int seconds, int round) {
    char first[32];
    std::snprintf(first, sizeof first, "MEM%c-000001-CAM", 'A' + round % 26);
    ChildProcess cameras("camsim", {"--p2pd", init, "--did", first, "--count", std::to_string(clients)});
    const auto ready = cameras.ReadLine(120000);
    if (!ready || ready->find("ready") == std::string::npos) {
        std::fprintf(stderr, "client_memory_bench: camsim did not start\n");
        return std::nullopt;
    }
    // Headless, the wall runs only with --frames: more than the run can show.
    ChildProcess cli("pallox-cli",
                     {"wall", std::to_string(clients), "--first", first, "--frames", "1000000"});
    WallResult result{clients, 0, 0};
    const auto end = Clock::now() + std::chrono::seconds(seconds);
    for (auto now = Clock::now(); now < end; now = Clock::now()) {
        const int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(end - now).count());
        const auto line = cli.ReadLine(std::max(left, 1));
        if (!line) continue;
        if (line->find(" streaming") != std::string::npos) ++result.streaming;
    }
    const auto resident = ResidentMiB(cli.Pid());
    if (!resident) {
        std::fprintf(stderr, "client_memory_bench: pallox-cli ended early\n");
        return std::nullopt;
    }
    result.residentMiB = *resident;
    cli.Terminate();
    cameras.Terminate();
    return result;
}

std::vector<int> ParseWalls(const std::string& text) {
    std::vector<int> walls;
    std::istringstream items(text);
    for (std::string item; std::getline(items, item, ',');) {
        const int count = std::atoi(item.c_str());
        if (count < 1 || count > 64) return {};
        walls.push_back(count);
    }
    std::sort(walls.begin(), walls.end());
    return walls;
}

}  // namespace

int main(int argc, char** argv) {
    int seconds = 30;
    std::vector<int> walls{16, 36};
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--seconds") seconds = std::atoi(argv[i + 1]);
        if (option == "--walls") walls = ParseWalls(argv[i + 1]);
    }
    if (seconds < 1 || walls.empty() || argc % 2 == 0) {
        std::fprintf(stderr, "usage: client_memory_bench [--seconds S] [--walls N,M,...]\n");
        return 2;
    }
    const auto folder = std::filesystem::canonical("/proc/self/exe").parent_path();
    setenv("PX_PROGRAM_DIR", folder.c_str(), 0);
    setenv("PX_DISPLAY", "headless", 1);
    setenv("PX_AUDIO", "null", 1);

    ChildProcess p2pd("p2pd", {"--port", "0", "-q"});
    const auto service = p2pd.ReadLine(10000);
    if (!service || service->find(" init ") == std::string::npos) {
        std::fprintf(stderr, "client_memory_bench: p2pd did not start\n");
        return 1;
    }
    const std::string init = service->substr(service->find(" init ") + 6);
    setenv("PX_P2P_INIT_STRING", init.c_str(), 1);

    std::vector<WallResult> results;
    for (size_t i = 0; i < walls.size(); ++i) {
        auto result = RunWall(init, walls[i], seconds, int(i));
        if (!result) return 1;
        results.push_back(*result);
    }
    p2pd.Terminate();

    std::printf("pallox-cli wall N against camsim (1280x720 main, 640x360 sub, 25 fps, G.711), %d s each\n",
                seconds);
    std::printf("  wall   streaming   resident      per client   ratio to %.0f MiB\n", kTargetMiB);
    for (const WallResult& r : results) {
        const double perClient = r.residentMiB / r.clients;
        std::printf("  %4d   %9d   %7.1f MiB   %6.2f MiB     %5.2f\n", r.clients, r.streaming, r.residentMiB,
                    perClient, perClient / kTargetMiB);
    }
    if (results.size() > 1) {
        const WallResult &small = results.front(), &large = results.back();
        const double slope = (large.residentMiB - small.residentMiB) / (large.clients - small.clients);
        std::printf("  one more client (wall %d to %d): %.2f MiB, ratio to %.0f MiB %.2f\n", small.clients,
                    large.clients, slope, kTargetMiB, slope / kTargetMiB);
    }
    return 0;
}
