// Recording many live streams: `camsim --count N` (default 36) streaming 640x360 at 25 fps with
// G.711 sound through p2pd on loopback, and this process as the host of libPallox.so with one
// client per camera, each recording into a record file. Prints the library's CPU per stream and
// the frames lost (gaps in the recorded timestamps; must be 0).
//
//   stream_record_bench [--cameras N] [--seconds S] [--folder DIR]   (run from build/release/bin)
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "Pallox.h"
#include "record_reader.h"
#include "support/child_process.h"

namespace {

using camsim::testing::ChildProcess;

// User and system time of all threads of this process. p2pd and camsim run as child processes, so
// their work is not in it.
double SelfCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Raised by the event callback while main polls them, hence atomic.
std::atomic<int> gStreaming{0};
std::atomic<int> gRecording{0};
std::atomic<int> gProblems{0};

void OnEvent(NET_CLIENT, int kind, int value, uint32_t) {
    if (kind == 1 && value == 0) ++gStreaming;
    if (kind == 1 && (value == 3 || value == 5 || value == 6)) ++gProblems;
    if (kind == 6 && value == 0) ++gRecording;
}

struct Loss {
    uint64_t frames = 0, lost = 0;
};

// Frames missing between the first and the last recorded video frame of a 25 fps stream.
Loss CountLoss(const std::string& path) {
    using namespace pallox::record;
    Loss loss;
    RecordReader reader;
    if (reader.Open(path) != RecordReader::OpenResult::kOk) return loss;
    RecordReader::Frame frame;
    bool first = true;
    uint32_t previous = 0;
    // Walks the file from just behind its header, each frame giving the offset of the next, until
    // no further frame can be read.
    for (int64_t at = kFileHeaderSize; reader.ReadFrame(at, &frame, nullptr);
         at = RecordReader::NextOffset(frame)) {
        // Sound frames lie between the pictures; taking their timestamps as the previous one would
        // hide gaps in the video.
        if (frame.header.audio) continue;
        ++loss.frames;
        if (!first) {
            // Unsigned subtraction stays right when the timestamp wraps: from 4294967280 to 24 is
            // still 40.
            uint32_t gap = frame.header.timestamp - previous;
            // Pictures are 40 ms apart at 25 fps, and up to 60 passes as jitter. Larger gaps are
            // rounded to whole intervals, less the one that is due: 120 gives 140 / 40 - 1 = 2
            // lost frames, 75 gives 95 / 40 - 1 = 1.
            if (gap > 60) loss.lost += (gap + 20) / 40 - 1;
        }
        first = false;
        previous = frame.header.timestamp;
    }
    return loss;
}

}  // namespace

// Brings things up in order of need: p2pd yields the init string, camsim and the library both use
// it, and recording begins once the streams run. The loss is counted from the files after
// everything has stopped.
int main(int argc, char** argv) {
    int cameras = 36, seconds = 20;
    std::string folder = (std::filesystem::temp_directory_path() / "stream_record_bench").string();
    // Options are read in pairs; a last one without a value is ignored, as is an unknown name with
    // its value.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--cameras"))
            cameras = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--seconds"))
            seconds = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--folder"))
            folder = argv[i + 1];
    }
    // Text that is no number becomes 0 in atoi and is turned away here.
    if (cameras < 1 || seconds < 1) {
        std::fprintf(stderr, "usage: stream_record_bench [--cameras N] [--seconds S] [--folder DIR]\n");
        return 2;
    }
    const auto programFolder = std::filesystem::canonical("/proc/self/exe").parent_path();
    // The final 0 keeps a value the caller has already set.
    setenv("PX_PROGRAM_DIR", programFolder.c_str(), 0);
    // Empties the folder of an earlier run's files; it is deleted again at the end, so --folder
    // must name one that holds nothing else.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);

    ChildProcess p2pd("p2pd", {"--port", "0", "-q"});
    const auto service = p2pd.ReadLine(10000);
    if (!service || service->find(" init ") == std::string::npos) {
        std::fprintf(stderr, "stream_record_bench: p2pd did not start\n");
        return 1;
    }
    // The 6 is the length of " init " with both spaces; the rest of the line is the string.
    const std::string init = service->substr(service->find(" init ") + 6);
    ChildProcess camsim(
        "camsim", {"--p2pd", init, "--did", "BENCH-000001-CAM", "--count", std::to_string(cameras), "--size",
                   "640x360", "--fps", "25", "--audio", "alaw"});
    const auto ready = camsim.ReadLine(120000);
    if (!ready || ready->find("ready") == std::string::npos) {
        std::fprintf(stderr, "stream_record_bench: camsim did not start\n");
        return 1;
    }

    // Replaces an inherited value, since the string must be that of the p2pd started above.
    setenv("PX_P2P_INIT_STRING", init.c_str(), 1);
    if (NET_Startup(0, 0, OnEvent, 0) != 1) return 1;
    NET_SetWaitTime(5, -1, 1);
    std::vector<NET_CLIENT> clients;
    for (int index = 0; index < cameras; ++index) {
        ClientStartParams params{};
        params.kind = 1;
        params.deviceType = 5;
        // Numbers start at 1 to match the first ID given to camsim: index 0 asks for
        // BENCH-000001-CAM.
        std::snprintf(params.deviceId, sizeof params.deviceId, "BENCH-%06d-CAM", index + 1);
        std::strcpy(params.user, "admin");
        std::strcpy(params.password, "admin");
        clients.push_back(NET_ClientStart(&params));
        if (!clients.back()) {
            std::fprintf(stderr, "stream_record_bench: client %d could not start\n", index);
            return 1;
        }
    }
    // Polls every 100 ms for up to 600 turns, about a minute, and goes on as soon as the count is
    // reached.
    for (int wait = 0; gStreaming < cameras && wait < 600; ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (gStreaming < cameras) {
        std::fprintf(stderr, "stream_record_bench: only %d of %d streams came\n", gStreaming.load(), cameras);
        return 1;
    }
    std::vector<std::string> paths;
    for (int index = 0; index < cameras; ++index) {
        paths.push_back(folder + "/camera" + std::to_string(index) + ".h265");
        NET_ClientStartRecord(clients[size_t(index)], paths.back().c_str(), 0);
    }
    // Taken after the connections are up and the recordings requested, so that the cost of
    // connecting stays out of the figure.
    const double before = SelfCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    // The measured time is used, as a sleep may last longer than asked.
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double cpu = SelfCpuSeconds() - before;
    const int problems = gProblems.load();  // the stop notices below are no problem
    // The clients and the library go down before the two programs they talk to, and before the
    // files are read.
    for (NET_CLIENT client : clients) NET_ClientStop(client);
    NET_Cleanup();
    camsim.Terminate();
    p2pd.Terminate();

    Loss total;
    uint64_t bytes = 0;
    for (const std::string& path : paths) {
        Loss loss = CountLoss(path);
        total.frames += loss.frames;
        total.lost += loss.lost;
        std::error_code error;
        bytes += std::filesystem::file_size(path, error);
    }
    std::filesystem::remove_all(folder);
    std::printf(
        "recording %d live streams (640x360, 25 fps, H.264 + G.711) for %.1f s through p2pd on loopback\n",
        cameras, wall);
    // With 3.6 s of CPU over 20 s and 36 cameras this gives 0.5% per stream and 18% for all.
    std::printf("  library CPU %.2f s = %.2f%% of a core per stream (%.1f%% for all)\n", cpu,
                cpu / wall / cameras * 100, cpu / wall * 100);
    // Frames become seconds per stream: 18000 frames / 25 / 36 cameras is 20 s.
    std::printf("  recorded %" PRIu64 " video frames (%.1f s of video per stream), %.1f MB\n", total.frames,
                double(total.frames) / 25 / cameras, double(bytes) / (1 << 20));
    std::printf("  frames lost %" PRIu64 ", streams started %d, recordings started %d, state problems %d\n",
                total.lost, gStreaming.load(), gRecording.load(), problems);
    // The exit status lets a script notice lost frames or state problems; the CPU figure does not
    // affect it.
    return total.lost == 0 && problems == 0 ? 0 : 1;
}
