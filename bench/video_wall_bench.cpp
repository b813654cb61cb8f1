// Ostrel's video wall of 36 tiles against pallox-cli's plain wall: 36 camsim cameras behind p2pd
// on loopback, each program showing all of them on the sdl backend (run under Xvfb) in a
// 1280 x 720 window on the sub stream (what layout 36 views). The figure is each program's CPU
// time over the measured span after a warm-up, and their ratio (target: at most 1.10).
//
//   video_wall_bench [--seconds S] [--warm-up S] [--cameras N]
//   (run from build/release/bin under xvfb-run; S seconds measured, default 60, after 10)
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "process_cpu.h"
#include "support/child_process.h"

namespace {

using camsim::testing::ChildProcess;

// Starts the program, lets it warm up, and returns its CPU seconds over the measured span.
double MeasureProgram(const std::string& program, const std::vector<std::string>& arguments, int warmUp,
                      int seconds) {
    ChildProcess child(program, arguments);
    if (!child.Started()) return -1;
    const double cpu = bench::ChildCpuAfterWarmUp(child, warmUp, seconds).process;
    child.Terminate();
    return cpu;
}

}  // namespace

int main(int argc, char** argv) {
    int seconds = 60;
    int warmUp = 10;
    int cameras = 36;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--seconds") == 0)
            seconds = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--warm-up") == 0)
            warmUp = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--cameras") == 0)
            cameras = std::atoi(argv[i + 1]);
    }
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr, "video_wall_bench: needs a display (run under xvfb-run)\n");
        return 2;
    }
    if (!std::getenv("PX_PROGRAM_DIR")) {
        char self[4096] = {};
        if (::readlink("/proc/self/exe", self, sizeof self - 1) > 0)
            ::setenv("PX_PROGRAM_DIR", std::string(self).substr(0, std::string(self).rfind('/')).c_str(), 1);
    }
    ChildProcess p2pd("p2pd", {"--port", "0", "-q"});
    const auto service = p2pd.ReadLine(10000);
    if (!service || service->find(" init ") == std::string::npos) return 1;
    const std::string init = service->substr(service->find(" init ") + 6);
    const std::string first = "WALL-000001-CAM";
    ChildProcess camsim("camsim", {"--p2pd", init, "--did", first, "--count", std::to_string(cameras),
                                   "--size", "640x360", "--fps", "15", "--audio", "none"});
    const auto ready = camsim.ReadLine(300000);
    if (!ready || ready->find("ready") == std::string::npos) return 1;

    const double wall = MeasureProgram("video-wall-demo",
                                       {"--p2pd", init, "--did", first, "--count", std::to_string(cameras),
                                        "--layout", "36", "--size", "1280x720"},
                                       warmUp, seconds);
    ::setenv("PX_P2P_INIT_STRING", init.c_str(), 1);
    const double cli =
        MeasureProgram("pallox-cli", {"wall", std::to_string(cameras), "--first", first, "--stream", "sub"},
                       warmUp, seconds);
    std::printf(
        "video wall of %d cameras, %d s after %d s: Ostrel's wall %.2f s CPU, pallox-cli wall %.2f s CPU\n",
        cameras, seconds, warmUp, wall, cli);
    if (wall < 0 || cli <= 0) return 1;
    std::printf("ratio %.2f (target <= 1.10)\n", wall / cli);
    return 0;
}
