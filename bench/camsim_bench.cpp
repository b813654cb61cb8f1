// Cost of simulated cameras: N cameras (default 36) streaming 640x360 at 25 fps with G.711
// sound to clients in this process over p2pd on loopback. Prints the camsim process's CPU per
// camera, and beside it the reference: FFmpeg encoding one such stream live with libx264 (what
// a camera simulator that encodes per camera would pay), as a ratio.
//
//   camsim_bench [--cameras N] [--seconds S]      (run from build/release/bin)
#include <PPCS_API.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "camsim/p2p_transport.h"
#include "support/child_process.h"
#include "support/protocol_client.h"

namespace {

using camsim::testing::ChildProcess;
using camsim::testing::ProtocolClient;

// User plus system time of another process, all its threads included. The kernel counts in clock
// ticks: at 100 ticks a second, 250 + 50 ticks are 3 s.
double ProcessCpuSeconds(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // Fields after the command name (which may hold blanks) start behind the last ')'.
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    double utime = 0, stime = 0;
    // The text behind the last ')' and its blank starts at field 3, the state, hence the first
    // index; utime is field 14 and stime field 15.
    for (int index = 3; fields >> field; ++index) {
        if (index == 14) utime = std::stod(field);
        if (index == 15) {
            stime = std::stod(field);
            break;
        }
    }
    return (utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// RUSAGE_CHILDREN covers only children that have ended and been waited for, so a child's time
// shows up here after its exit, not while it runs.
double ChildrenCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double SelfCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// CPU seconds FFmpeg spends encoding `seconds` of a 640x360 25 fps test source live.
double ReferenceEncodeCpu(int seconds) {
    // The total also holds children that ended earlier, so only the difference belongs to this
    // command.
    const double before = ChildrenCpuSeconds();
    const std::string command =
        "ffmpeg -nostdin -loglevel error -f lavfi -i testsrc2=size=640x360:rate=25 -t " +
        std::to_string(seconds) +
        " -c:v libx264 -preset veryfast -tune zerolatency -g 25 -bf 0 -f null - >/dev/null 2>&1";
    // std::system waits for the shell, so FFmpeg's time is in the total by the next call. A
    // missing ffmpeg also gives a non-zero status and ends in -1.
    if (std::system(command.c_str()) != 0) return -1;
    return ChildrenCpuSeconds() - before;
}

}  // namespace

int main(int argc, char** argv) {
    int cameras = 36;
    int seconds = 10;
    // Options come in pairs; a last option without a value is ignored, as is an unknown pair.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--cameras") cameras = std::atoi(argv[i + 1]);
        if (option == "--seconds") seconds = std::atoi(argv[i + 1]);
    }
    // Text that is not a number becomes 0 through atoi and ends up here as well.
    if (cameras < 1 || seconds < 1) {
        std::fprintf(stderr, "usage: camsim_bench [--cameras N] [--seconds S]\n");
        return 2;
    }
    const auto folder = std::filesystem::canonical("/proc/self/exe").parent_path();
    // Set before the child processes start, since they inherit the environment. The final 0 keeps
    // a value the caller has already set.
    setenv("PX_PROGRAM_DIR", folder.c_str(), 0);

    ChildProcess p2pd("p2pd", {"--port", "0", "-q"});
    const auto service = p2pd.ReadLine(10000);
    if (!service || service->find(" init ") == std::string::npos) {
        std::fprintf(stderr, "camsim_bench: p2pd did not start\n");
        return 1;
    }
    // The rest of the line behind " init " (6 characters) is the string that both camsim and this
    // process use to reach this p2pd.
    const std::string init = service->substr(service->find(" init ") + 6);
    ChildProcess camsim(
        "camsim", {"--p2pd", init, "--did", "BENCH-000001-CAM", "--count", std::to_string(cameras), "--size",
                   "640x360", "--fps", "25", "--audio", "alaw"});
    const auto ready = camsim.ReadLine(120000);
    if (!ready || ready->find("ready") == std::string::npos) {
        std::fprintf(stderr, "camsim_bench: camsim did not start\n");
        return 1;
    }
    PPCS_Initialize(init.c_str());

    std::atomic<bool> running{true};
    std::atomic<long> pictures{0}, sounds{0};
    // Declared before the readers, which hold plain pointers into it: the links must outlive the
    // threads.
    std::vector<std::unique_ptr<camsim::DeviceLink>> links;
    std::vector<std::jthread> readers;
    for (int index = 0; index < cameras; ++index) {
        char did[32];
        // The names must match those camsim gives its cameras, counting up from the --did value.
        std::snprintf(did, sizeof did, "BENCH-%06d-CAM", index + 1);
        const int session = PPCS_Connect(did, 1, 0);
        if (session < 0) {
            std::fprintf(stderr, "camsim_bench: cannot reach %s (%d)\n", did, session);
            return 1;
        }
        links.push_back(camsim::MakeP2pLink(session));
        // The pointer stays valid when the vector grows, because only the unique_ptr moves.
        auto* link = links.back().get();
        ProtocolClient control(*link);
        const auto reply = control.Command(ProtocolClient::Request("stream", 111, R"("video":0,"audio":1)"));
        if (!reply || camsim::testing::IntOf(reply.get(), "result") != 0) {
            std::fprintf(stderr, "camsim_bench: %s refused the stream\n", did);
            return 1;
        }
        // Video and sound are read by a thread each, so 36 cameras make 72 readers. Every thread
        // has its own ProtocolClient on the shared link.
        for (int channel : {camsim::kChannelVideo, camsim::kChannelAudio}) {
            readers.emplace_back([link, channel, &running, &pictures, &sounds] {
                ProtocolClient client(*link);
                while (running && client.ReadMessage(channel)) {
                    (channel == camsim::kChannelVideo ? pictures : sounds)++;
                }
            });
        }
    }

    // Keeps the cost of connecting and starting the streams out of the measured span.
    std::this_thread::sleep_for(std::chrono::seconds(2));  // settle
    const pid_t camsimPid = camsim.Pid();
    const double camsimBefore = ProcessCpuSeconds(camsimPid);
    const double selfBefore = SelfCpuSeconds();
    // The counters keep running and are never reset; the result is the difference over the span.
    const long picturesBefore = pictures, soundsBefore = sounds;
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    // The real elapsed time is used for the rates, as a sleep may last longer than asked.
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double camsimCpu = ProcessCpuSeconds(camsimPid) - camsimBefore;
    const double selfCpu = SelfCpuSeconds() - selfBefore;
    const long picturesGot = pictures - picturesBefore, soundsGot = sounds - soundsBefore;
    // The flag and the closed links come before readers.clear(), which joins the threads and would
    // wait on any still reading. The processes and the P2P library go last, when no thread uses a
    // link.
    running = false;
    for (auto& link : links) link->Close();
    readers.clear();
    camsim.Terminate();
    p2pd.Terminate();
    PPCS_DeInitialize();

    // Percent of one core: 3.6 CPU seconds over 10 s for 36 cameras is 1% each.
    const double perCamera = camsimCpu / wall / cameras * 100;
    std::printf("camsim: %d cameras, 640x360 25 fps H.264 + G.711, %.1f s on loopback through p2pd\n",
                cameras, wall);
    std::printf("  camsim CPU %.2f s = %.3f%% of a core per camera (%.1f%% for all)\n", camsimCpu, perCamera,
                camsimCpu / wall * 100);
    std::printf("  received %.1f pictures/s and %.1f sound frames/s per camera (clients: %.1f%% of a core)\n",
                picturesGot / wall / cameras, soundsGot / wall / cameras, selfCpu / wall * 100);
    // Runs after camsim and p2pd have been told to end, so the encoder is not measured beside the
    // streams.
    const double reference = ReferenceEncodeCpu(seconds);
    // Without a reference the camsim figures already printed still stand, so the exit code is 0.
    if (reference < 0) {
        std::printf("reference: ffmpeg not available\n");
        return 0;
    }
    // Divided by the length of the encoded video, not by the time FFmpeg took: 1.5 CPU seconds for
    // 10 s of video is 15% of a core, and against 1% per simulated camera the ratio is 15.
    const double referencePerStream = reference / seconds * 100;
    std::printf(
        "reference: ffmpeg libx264 (veryfast, zerolatency) encoding one such stream live: "
        "%.2f%% of a core\n",
        referencePerStream);
    std::printf("ratio: a live-encoding camera would cost %.0fx a simulated one\n",
                referencePerStream / perCamera);
    return 0;
}
