// Live view: simulated cameras stream H.264 through p2pd on loopback, and this process, as the
// host of libPallox.so, shows each camera with one live client in a tile of a 1920x1080 wall on
// the headless display backend (received, decoded, paced, scaled and presented). Parts:
//
//   pipeline  16 cameras of 704x576 at 25 fps into 480x270 tiles, the library's own latency: the
//             process's CPU per picture, against FFmpeg on one thread in steady state on what
//             the first camera sent, repeated into a long stream: decoding alone
//             (`ffmpeg -threads 1 -i long.h264 -f null -`) and the floor of decoding and scaling
//             to the tile with the presenters' filter (`-vf scale=480:270:flags=F -pix_fmt bgra`);
//             and paced as the library is, 16 FFmpeg runs at once, each decoding and scaling at
//             25 fps (`-re`) for the measured seconds, start-ups taken off. Every picture sent
//             must be shown.
//   latency   the same with the latency setting at 0 (NET_SetLiveViewPerformance): the time from
//             the camera's send to the presentation, median and 99th percentile (target: 99th
//             percentile at most 20 ms).
//   wall      640x360 25 fps cameras, twice as many each step and then halving the gap, up to the
//             most the machine shows without losing a picture and with 99% of them within 1 s
//             of their send (a wall that falls behind loses pictures later); the CPU that takes.
//
//   live_view_bench [pipeline] [latency] [wall [--cameras N]] [--seconds S] [--rounds R]
//   (run from build/release/bin; all parts without a name; S seconds measured per run, default 20,
//   10 per wall step; --cameras: that many on the wall instead of the ramp; R rounds of pipeline
//   and latency, each the library's run and FFmpeg's right after it, default 3)
//
// How sends and presentations are paired: the cameras are camsim's simulator (what the camsim
// program runs) in a child process started from this program, with a tap on its transport that
// logs when each picture is handed to the P2P layer (the monotonic clock, which both processes
// read) and writes what the first camera sends to same.h264. camsim burns each picture's number
// in its loop into the luma plane; the presenter layer's observer reads it from every picture
// that reaches a tile, and a presentation belongs to the latest send of that number by the
// tile's camera. Sends in the measured window without a presentation are lost pictures.
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern "C" {
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

#include "Pallox.h"
#include "camsim/p2p_transport.h"
#include "camsim/simulator.h"
#include "camsim/wire.h"
#include "round_stats.h"
#include "scaler.h"
#include "shown_pictures.h"
#include "support/child_process.h"
#include "video_presenter.h"
#include "win_display.h"
#include "winuser.h"

namespace fs = std::filesystem;
using camsim::testing::ChildProcess;

namespace {

using bench::Median;

constexpr int kFps = 25;
constexpr int kLoopSeconds = 10;  // pictures are told apart within a loop: 10 s of latency or loss
constexpr int kLoopPictures = kFps * kLoopSeconds;
constexpr int kWallWidth = 1920, kWallHeight = 1080;
constexpr int kWarmUpSeconds = 2;
constexpr int kDrainSeconds = 3;  // after the window, for the pictures sent in it

// RUSAGE_SELF: this process; RUSAGE_CHILDREN: the children it has waited for.
double CpuSeconds(int whose) {
    rusage usage{};
    getrusage(whose, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// CPU seconds of every thread of a process, by thread id, with the thread's name.
using ThreadTimes = std::map<int, std::pair<std::string, double>>;

ThreadTimes TimesOfThreads(pid_t pid) {
    ThreadTimes times;
    std::error_code error;
    for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        std::ifstream stat(task.path() / "stat");
        const std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        // The name may hold blanks and parentheses: the fields after it start behind the last ')'.
        const size_t open = text.find('('), close = text.rfind(')');
        if (open == std::string::npos || close == std::string::npos) continue;
        std::istringstream fields(text.substr(close + 2));
        std::string field;
        double ticks = 0;
        for (int index = 3; index <= 15 && fields >> field; ++index)
            if (index >= 14) ticks += std::stod(field);  // user and system time
        times[std::atoi(task.path().filename().c_str())] = {text.substr(open + 1, close - open - 1),
                                                            ticks / double(sysconf(_SC_CLK_TCK))};
    }
    return times;
}

struct Load {
    double cpu = 0;  // seconds, all threads
    std::string busiest;
    double busiestCpu = 0;
};

// What the threads of a process ran between two snapshots, and the one that ran most.
Load LoadBetween(const ThreadTimes& before, const ThreadTimes& after) {
    Load load;
    for (const auto& [thread, now] : after) {
        const auto was = before.find(thread);
        const double cpu = now.second - (was != before.end() ? was->second.second : 0.0);
        load.cpu += cpu;
        if (cpu > load.busiestCpu) {
            load.busiestCpu = cpu;
            load.busiest = now.first;
        }
    }
    return load;
}

// ---- The camera side (the child process) ----

// Every picture sent: camera index, its number since the session's stream started, when.
struct Send {
    int camera = 0;
    int64_t number = 0;
    int64_t ns = 0;
};

class SendLog {
public:
    explicit SendLog(const std::string& streamPath) : stream_(std::fopen(streamPath.c_str(), "wb")) {}
    ~SendLog() {
        if (stream_) std::fclose(stream_);
    }

    void Sent(const Send& send, const uint8_t* unit, size_t length) {
        std::lock_guard guard(lock_);
        sends_.push_back(send);
        if (send.camera == 0 && stream_) std::fwrite(unit, 1, length, stream_);
    }

    bool Write(const std::string& path) {
        std::lock_guard guard(lock_);
        FILE* file = std::fopen(path.c_str(), "w");
        if (!file) return false;
        for (const Send& s : sends_)
            std::fprintf(file, "%d %" PRId64 " %" PRId64 "\n", s.camera, s.number, s.ns);
        return std::fclose(file) == 0 && stream_ && std::fflush(stream_) == 0;
    }

private:
    std::mutex lock_;
    std::vector<Send> sends_;
    FILE* stream_;
};

// A session's link that logs each video message as it is handed to the transport.
class TapLink final : public camsim::DeviceLink {
public:
    TapLink(std::unique_ptr<camsim::DeviceLink> inner, int camera, SendLog& log)
        : inner_(std::move(inner)), camera_(camera), log_(log) {}

    int Read(int channel, uint8_t* data, int* size, int timeoutMs) override {
        return inner_->Read(channel, data, size, timeoutMs);
    }
    int Write(int channel, const uint8_t* data, int size) override {
        const int64_t now = bench::MonotonicNs();
        constexpr int kPrefix = camsim::kMessageHeaderSize + camsim::kFrameInfoSize;
        if (channel == camsim::kChannelVideo && size >= kPrefix &&
            camsim::DecodeHeader(
                std::span<const uint8_t, camsim::kMessageHeaderSize>(data, camsim::kMessageHeaderSize))
                    .code == camsim::kCodeVideoFrame) {
            const uint32_t timestamp =
                camsim::DecodeFrameInfo(std::span<const uint8_t, camsim::kFrameInfoSize>(
                                            data + camsim::kMessageHeaderSize, camsim::kFrameInfoSize))
                    .timestamp_ms;
            if (!first_) first_ = timestamp;
            // The stream stamps picture n with start + n * 1000 / fps (ms, rounded down).
            const int64_t number = (int64_t(uint32_t(timestamp - *first_)) * kFps + 999) / 1000;
            log_.Sent({camera_, number, now}, data + kPrefix, size_t(size - kPrefix));
        }
        return inner_->Write(channel, data, size);
    }
    int64_t Queued(int channel) override { return inner_->Queued(channel); }
    void Close() override { inner_->Close(); }

private:
    std::unique_ptr<camsim::DeviceLink> inner_;
    const int camera_;
    SendLog& log_;
    std::optional<uint32_t> first_;
};

class TapTransport final : public camsim::DeviceTransport {
public:
    TapTransport(std::unique_ptr<camsim::DeviceTransport> inner, SendLog& log)
        : inner_(std::move(inner)), log_(log) {}

    int Register(const std::string& did) override {
        const int registration = inner_->Register(did);
        std::lock_guard guard(lock_);
        cameras_.emplace(registration, int(cameras_.size()));  // the simulator registers in camera order
        return registration;
    }
    std::unique_ptr<camsim::DeviceLink> Accept(int timeoutMs, int* registration) override {
        auto link = inner_->Accept(timeoutMs, registration);
        if (!link) return link;
        std::lock_guard guard(lock_);
        return std::make_unique<TapLink>(std::move(link), cameras_.at(*registration), log_);
    }
    void Unregister(int registration) override { inner_->Unregister(registration); }

private:
    std::unique_ptr<camsim::DeviceTransport> inner_;
    SendLog& log_;
    std::mutex lock_;
    std::map<int, int> cameras_;
};

// live_view_bench --camera-side INIT DID COUNT WxH SENDLOG SAME.H264: serves until SIGTERM, then
// writes the send log.
int RunCameraSide(char** argv) {
    av_log_set_level(AV_LOG_ERROR);
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);  // the simulator's threads inherit it

    camsim::SimulatorOptions options;
    options.init_string = argv[2];
    options.camera.did = argv[3];
    options.count = std::atoi(argv[4]);
    const auto size = camsim::ParseSize(argv[5]);
    if (!size || options.count < 1) return 2;
    options.camera.main_width = size->first;
    options.camera.main_height = size->second;
    options.camera.sub_width = size->first / 4 * 2;
    options.camera.sub_height = size->second / 4 * 2;
    options.camera.fps = kFps;
    options.camera.audio = camsim::AudioCodec::kNone;
    options.media.loop_seconds = kLoopSeconds;
    SendLog log(argv[7]);
    camsim::SteadyClock clock;
    {
        camsim::Simulator simulator(
            options, clock,
            std::make_unique<TapTransport>(
                std::make_unique<camsim::P2pTransport>(options.init_string, options.listen_address), log));
        try {
            simulator.Start();
        } catch (const std::exception& error) {
            std::fprintf(stderr, "camera side: %s\n", error.what());
            return 1;
        }
        std::printf("ready\n");
        std::fflush(stdout);
        int received = 0;
        sigwait(&signals, &received);
        simulator.Stop();
    }
    return log.Write(argv[6]) ? 0 : 1;
}

// ---- The host side ----

// Dispatches the windows' messages for a while, as a host's message loop does.
void Pump(double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        MSG msg;
        while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
        if (std::chrono::steady_clock::now() >= end) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// A 1920x1080 wall of equal tiles, about as many columns as rows (16:9 tiles for a square count).
class Wall {
public:
    explicit Wall(int count) {
        static const bool registered = [] {
            WNDCLASS wall{};
            wall.lpfnWndProc = DefWindowProc;
            wall.lpszClassName = L"LiveViewBenchWall";
            wall.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
            RegisterClass(&wall);
            return true;
        }();
        (void)registered;
        columns_ = int(std::ceil(std::sqrt(double(count))));
        rows_ = (count + columns_ - 1) / columns_;
        wall_ = CreateWindowEx(0, L"LiveViewBenchWall", L"live_view_bench", WS_POPUP | WS_CLIPCHILDREN, 0, 0,
                               kWallWidth, kWallHeight, 0, 0, 0, nullptr);
        for (int i = 0; i < count; ++i)
            tiles_.push_back(CreateWindowEx(0, px::media::VideoWindowClass(), L"",
                                            WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS,
                                            (i % columns_) * TileWidth(), (i / columns_) * TileHeight(),
                                            TileWidth(), TileHeight(), wall_, 0, 0, nullptr));
        ShowWindow(wall_, SW_SHOW);
        Pump(0);
    }
    ~Wall() { DestroyWindow(wall_); }

    const std::vector<HWND>& Tiles() const { return tiles_; }
    int TileWidth() const { return kWallWidth / columns_; }
    int TileHeight() const { return kWallHeight / rows_; }

private:
    HWND wall_ = 0;
    std::vector<HWND> tiles_;
    int columns_ = 1, rows_ = 1;
};

std::atomic<int> gStateProblems{0};

void OnClientEvent(NET_CLIENT, int kind, int value, uint32_t) {
    if (kind == 1 && (value == 3 || value == 5 || value == 6)) ++gStateProblems;
}

struct LiveRun {
    int cameras = 16;
    int width = 704, height = 576;
    std::optional<int> latencyMs;  // none: the library's own
    int seconds = 20;
};

struct LiveResult {
    int tileWidth = 0, tileHeight = 0;
    double seconds = 0;  // of the measured window
    double cpu = 0;      // of this process in the window
    uint64_t shownInWindow = 0;
    uint64_t sent = 0, shown = 0, repeated = 0, unmatched = 0, stateProblems = 0;
    std::vector<double> latencyMs;
    uint64_t streamPictures = 0;  // in same.h264
    Load library, cameras;        // per thread, in the window
    bool Complete() const { return sent > 0 && shown == sent && stateProblems == 0; }
};

struct Host {
    std::string program;  // this program, for the camera side
    std::string init;     // p2pd's init string
    fs::path folder;
    int runs = 0;
};

std::vector<std::vector<Send>> ReadSends(const fs::path& path, int cameras) {
    std::vector<std::vector<Send>> sends(static_cast<size_t>(cameras));
    std::ifstream in(path);
    Send s;
    while (in >> s.camera >> s.number >> s.ns)
        if (s.camera >= 0 && s.camera < cameras) sends[size_t(s.camera)].push_back(s);
    for (auto& camera : sends)
        std::sort(camera.begin(), camera.end(), [](const Send& a, const Send& b) { return a.ns < b.ns; });
    return sends;
}

// Pairs one camera's presentations with its sends (see the top of the file) and counts the
// sends of the window [from, to).
void Match(const std::vector<Send>& sends, const std::vector<bench::ShownPicture>& shown, int64_t from,
           int64_t to, LiveResult& r) {
    std::vector<int64_t> latest(kLoopPictures, -1);  // index of the latest send of each loop picture
    std::vector<bool> taken(sends.size(), false);
    size_t next = 0;
    for (const bench::ShownPicture& p : shown) {
        for (; next < sends.size() && sends[next].ns <= p.ns; ++next)
            latest[size_t(sends[next].number % kLoopPictures)] = int64_t(next);
        if (p.number < 0 || p.number >= kLoopPictures) {
            ++r.unmatched;
            continue;
        }
        const int64_t s = latest[size_t(p.number)];
        if (s < 0) {
            ++r.unmatched;
            continue;
        }
        const Send& send = sends[size_t(s)];
        const bool inWindow = send.ns >= from && send.ns < to;
        if (taken[size_t(s)]) {
            r.repeated += inWindow;
            continue;
        }
        taken[size_t(s)] = true;
        if (!inWindow) continue;
        ++r.shown;
        r.latencyMs.push_back(double(p.ns - send.ns) / 1e6);
    }
    r.sent += uint64_t(
        std::count_if(sends.begin(), sends.end(), [&](const Send& s) { return s.ns >= from && s.ns < to; }));
}

std::optional<LiveResult> RunLive(Host& host, const LiveRun& run) {
    // DIDs new to p2pd each run, so a registration of the last run's cameras is never in the way.
    char did[32];
    std::snprintf(did, sizeof did, "LIVE%c-000001-CAM", 'A' + host.runs++ % 26);
    const fs::path sendLog = host.folder / "sends.txt", stream = host.folder / "same.h264";
    ChildProcess cameras(host.program, {"--camera-side", host.init, did, std::to_string(run.cameras),
                                        std::to_string(run.width) + "x" + std::to_string(run.height),
                                        sendLog.string(), stream.string()});
    const auto ready = cameras.ReadLine(300000);
    if (!ready || *ready != "ready") {
        std::fprintf(stderr, "live_view_bench: the cameras did not start\n");
        return std::nullopt;
    }
    LiveResult result;
    Wall wall(run.cameras);
    result.tileWidth = wall.TileWidth();
    result.tileHeight = wall.TileHeight();
    bench::ShownPictures presentations(wall.Tiles());
    gStateProblems = 0;
    std::vector<NET_CLIENT> clients;
    for (int i = 0; i < run.cameras; ++i) {
        ClientStartParams params{};
        params.kind = 1;
        params.deviceType = 5;
        params.viewOn = 1;
        params.videoWnd = wall.Tiles()[size_t(i)];
        std::snprintf(params.deviceId, sizeof params.deviceId, "%s", camsim::DeriveDid(did, i).c_str());
        std::strcpy(params.user, "admin");
        std::strcpy(params.password, "admin");
        NET_CLIENT client = NET_ClientStart(&params);
        if (!client) {
            std::fprintf(stderr, "live_view_bench: client %d could not start\n", i);
            for (NET_CLIENT c : clients) NET_ClientStop(c);
            return std::nullopt;
        }
        if (run.latencyMs) NET_SetLiveViewPerformance(client, *run.latencyMs);
        clients.push_back(client);
    }
    for (int wait = 0; presentations.WindowsShowing() < size_t(run.cameras) && wait < 600; ++wait) Pump(0.1);
    const bool allShowing = presentations.WindowsShowing() == size_t(run.cameras);
    if (allShowing) {
        Pump(kWarmUpSeconds);
        const ThreadTimes libraryBefore = TimesOfThreads(getpid()),
                          camerasBefore = TimesOfThreads(cameras.Pid());
        const double cpuBefore = CpuSeconds(RUSAGE_SELF);
        const int64_t from = bench::MonotonicNs();
        Pump(run.seconds);
        const int64_t to = bench::MonotonicNs();
        result.cpu = CpuSeconds(RUSAGE_SELF) - cpuBefore;
        result.library = LoadBetween(libraryBefore, TimesOfThreads(getpid()));
        result.cameras = LoadBetween(camerasBefore, TimesOfThreads(cameras.Pid()));
        result.seconds = double(to - from) / 1e9;
        Pump(kDrainSeconds);
        result.shownInWindow = presentations.CountBetween(from, to);
        result.stateProblems = uint64_t(gStateProblems.load());
        const auto shown = presentations.Snapshot();
        for (NET_CLIENT client : clients) NET_ClientStop(client);
        cameras.Terminate();
        const auto sends = ReadSends(sendLog, run.cameras);
        for (size_t i = 0; i < sends.size(); ++i) Match(sends[i], shown[i], from, to, result);
        result.streamPictures = sends.empty() ? 0 : sends[0].size();
    } else {
        std::fprintf(stderr, "live_view_bench: only %zu of %d tiles show pictures\n",
                     presentations.WindowsShowing(), run.cameras);
        for (NET_CLIENT client : clients) NET_ClientStop(client);
    }
    std::error_code ignored;
    fs::remove(sendLog, ignored);
    if (!allShowing) return std::nullopt;
    return result;
}

// What the library's CPU per picture is held against: FFmpeg on one thread, in steady state,
// decoding what the first camera sent, alone and with the scaling to the tile that a presenter
// does (the same libswscale filter, into 32-bit pixels); and, paced as the cameras pace the
// library, as many FFmpeg runs as cameras at once, each decoding and scaling at the stream's
// rate (`-re`) for as long as the library's run was measured, their start-ups taken off.
struct Reference {
    double decode = -1;            // CPU s per picture
    double decodeScale = -1;       // CPU s per picture
    double pacedDecodeScale = -1;  // CPU s per picture
    double startUpShare = 0;       // of a decoding run's CPU: FFmpeg's start-up and one picture
    uint64_t pictures = 0;         // per run
    uint64_t pacedPictures = 0;    // per paced run
    std::string scale;             // the filter's arguments
};

// The libswscale name of a presenter's filter from a picture size to a tile.
std::string ScaleFilter(int width, int height, int tileWidth, int tileHeight) {
    const int flags = px::media::Scaler::FlagsFor(width, height, tileWidth, tileHeight);
    const char* name = flags == SWS_POINT           ? "neighbor"
                       : flags == SWS_FAST_BILINEAR ? "fast_bilinear"
                       : flags == SWS_AREA          ? "area"
                                                    : "bilinear";
    return "scale=" + std::to_string(tileWidth) + ":" + std::to_string(tileHeight) + ":flags=" + name;
}

// `text` for inside single quotes of sh.
std::string EscapeQuotes(const std::string& text) {
    std::string escaped;
    for (const char c : text) escaped += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return escaped;
}

// CPU seconds of the children that `command` ran, or -1 when it failed.
double ChildCpu(const std::string& command) {
    const double before = CpuSeconds(RUSAGE_CHILDREN);
    if (std::system(command.c_str()) != 0) return -1;
    return CpuSeconds(RUSAGE_CHILDREN) - before;
}

// same.h264 repeated (it starts with a key unit) until it holds at least kReferencePictures, so
// that FFmpeg's start-up is a small part of a run; the two kinds of run alternate `runs` times.
Reference MeasureReference(const Host& host, const LiveRun& run, const LiveResult& result, int runs) {
    constexpr uint64_t kReferencePictures = 12000;
    Reference reference;
    if (result.streamPictures == 0) return reference;
    const fs::path same = host.folder / "same.h264", longer = host.folder / "long.h264";
    const uint64_t copies = (kReferencePictures + result.streamPictures - 1) / result.streamPictures;
    {
        std::ifstream in(same, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::ofstream out(longer, std::ios::binary | std::ios::trunc);
        for (uint64_t i = 0; i < copies; ++i) out.write(bytes.data(), std::streamsize(bytes.size()));
        if (!out) return reference;
    }
    reference.pictures = copies * result.streamPictures;
    reference.scale = ScaleFilter(run.width, run.height, result.tileWidth, result.tileHeight);
    const std::string input =
        "ffmpeg -nostdin -v error -threads 1 -filter_threads 1 -f h264 -i '" + longer.string() + "' ";
    const std::string decode = input + "-f null - >/dev/null 2>&1";
    const std::string decodeScale =
        input + "-vf " + reference.scale + " -pix_fmt bgra -f null - >/dev/null 2>&1";
    const double startUp = ChildCpu(input + "-frames:v 1 -f null - >/dev/null 2>&1");
    const int pacedSeconds = std::max(1, int(std::lround(result.seconds)));
    reference.pacedPictures = uint64_t(pacedSeconds) * kFps;
    std::string paced = "for i in $(seq " + std::to_string(run.cameras) + "); do " + input;
    paced.insert(paced.find("-f h264"), "-re ");
    paced += "-t " + std::to_string(pacedSeconds) + " -vf " + reference.scale +
             " -pix_fmt bgra -f null - >/dev/null 2>&1 & done; wait";
    const double pacedCpu = ChildCpu("sh -c '" + EscapeQuotes(paced) + "'");
    double decodeCpu = 0, decodeScaleCpu = 0;
    for (int i = 0; i < runs; ++i) {
        const double d = ChildCpu(decode), ds = ChildCpu(decodeScale);
        if (d < 0 || ds < 0 || startUp < 0) {
            std::error_code ignored;
            fs::remove(longer, ignored);
            return Reference{};
        }
        decodeCpu += d;
        decodeScaleCpu += ds;
    }
    std::error_code ignored;
    fs::remove(longer, ignored);
    const double perRun = double(reference.pictures * uint64_t(runs));
    reference.decode = decodeCpu / perRun;
    reference.decodeScale = decodeScaleCpu / perRun;
    reference.startUpShare = startUp / (decodeCpu / runs);
    if (pacedCpu > 0)
        reference.pacedDecodeScale =
            (pacedCpu - startUp * run.cameras) / double(reference.pacedPictures * uint64_t(run.cameras));
    return reference;
}

double Percentile(std::vector<double> values, double fraction) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t rank = size_t(std::ceil(fraction * double(values.size())));
    return values[std::min(values.size() - 1, rank > 0 ? rank - 1 : 0)];
}

// Where a limit would come from: the busiest thread of each process.
void PrintBusiest(const LiveResult& r) {
    std::printf(
        "  busiest threads: library '%s' %.0f%% of a core; camera side %.0f%% of a core in all, '%s' "
        "%.0f%%\n",
        r.library.busiest.c_str(), r.library.busiestCpu / r.seconds * 100, r.cameras.cpu / r.seconds * 100,
        r.cameras.busiest.c_str(), r.cameras.busiestCpu / r.seconds * 100);
}

void PrintRun(const LiveRun& run, const LiveResult& r) {
    std::printf("  %d cameras %dx%d H.264 %d fps into %dx%d tiles, %.1f s measured\n", run.cameras, run.width,
                run.height, kFps, r.tileWidth, r.tileHeight, r.seconds);
    std::printf("  frames sent %" PRIu64 ", shown %" PRIu64 " (%s; shown twice %" PRIu64
                ", unreadable or unmatched %" PRIu64 ", state problems %" PRIu64 ")\n",
                r.sent, r.shown, r.Complete() ? "shown == sent" : "PICTURES LOST", r.repeated, r.unmatched,
                r.stateProblems);
    std::printf(
        "  library process CPU %.2f s: %.1f%% of a core for all, %.2f%% per camera, %.3f ms per picture "
        "shown\n",
        r.cpu, r.cpu / r.seconds * 100, r.cpu / r.seconds * 100 / run.cameras,
        r.shownInWindow ? r.cpu / double(r.shownInWindow) * 1e3 : 0.0);
    std::printf("  latency send -> shown: median %.1f ms, 99th percentile %.1f ms\n",
                Percentile(r.latencyMs, 0.5), Percentile(r.latencyMs, 0.99));
    PrintBusiest(r);
}

void PrintReference(const LiveResult& r, const Reference& reference, int runs) {
    if (reference.decode <= 0) {
        std::printf("  (no FFmpeg reference: ffmpeg failed)\n");
        return;
    }
    const double libraryPerPicture = r.cpu / double(r.shownInWindow);
    std::printf("  FFmpeg, one thread, same.h264 repeated to %" PRIu64
                " pictures (%d runs each, start-up %.1f%% of a run):\n",
                reference.pictures, runs, reference.startUpShare * 100);
    std::printf("    decode:                         %.3f ms per picture\n", reference.decode * 1e3);
    std::printf("    decode + %s to BGRA: %.3f ms per picture\n", reference.scale.c_str(),
                reference.decodeScale * 1e3);
    std::printf("  ratio library / ffmpeg decode (CPU per picture): %.2f\n",
                libraryPerPicture / reference.decode);
    std::printf("  ratio library / ffmpeg decode + scale (CPU per picture): %.2f\n",
                libraryPerPicture / reference.decodeScale);
    if (reference.pacedDecodeScale <= 0) return;
    std::printf("  FFmpeg paced, one run per camera at once at the stream's rate, %" PRIu64
                " pictures each, start-ups taken off:\n",
                reference.pacedPictures);
    std::printf("    decode + %s to BGRA: %.3f ms per picture\n", reference.scale.c_str(),
                reference.pacedDecodeScale * 1e3);
    std::printf("  ratio library / paced ffmpeg decode + scale (CPU per picture): %.2f\n",
                libraryPerPicture / reference.pacedDecodeScale);
}

// `rounds` rounds of the library's run followed at once by FFmpeg's on what it sent, so a
// change of load on a shared machine hits both sides of a round; the ratios are the medians of
// the rounds'.
bool Pipeline(Host& host, int seconds, int rounds, std::optional<int> latency, const char* title) {
    const LiveRun run{16, 704, 576, latency, seconds};
    std::printf("%s\n", title);
    bool ok = true;
    std::vector<double> toDecode, toDecodeScale, toPaced, p99s;
    for (int round = 1; round <= rounds; ++round) {
        std::printf(" round %d of %d, load average %.1f\n", round, rounds, bench::Load());
        const auto result = RunLive(host, run);
        if (!result) return false;
        PrintRun(run, *result);
        const double p99 = Percentile(result->latencyMs, 0.99);
        p99s.push_back(p99);
        constexpr int kReferenceRuns = 1;
        const Reference reference = MeasureReference(host, run, *result, kReferenceRuns);
        PrintReference(*result, reference, kReferenceRuns);
        if (reference.decode > 0 && result->shownInWindow) {
            const double perPicture = result->cpu / double(result->shownInWindow);
            toDecode.push_back(perPicture / reference.decode);
            toDecodeScale.push_back(perPicture / reference.decodeScale);
            if (reference.pacedDecodeScale > 0) toPaced.push_back(perPicture / reference.pacedDecodeScale);
        }
        std::printf("  load average after the round %.1f\n", bench::Load());
        std::fflush(stdout);
        ok &= result->Complete();
    }
    if (!toDecode.empty())
        std::printf(
            " medians of %zu rounds: ratio to ffmpeg decode %.2f, to decode + scale %.2f, to paced "
            "decode + scale %.2f\n",
            toDecode.size(), Median(toDecode), Median(toDecodeScale),
            toPaced.empty() ? 0.0 : Median(toPaced));
    if (latency == 0) {
        constexpr double kTargetMs = 20;  // without a jitter buffer a picture waits for nothing
        const double p99 = Median(p99s);
        std::printf(
            " 99th percentile latency %.1f ms (median of the rounds) against a target of %.0f ms: %s\n", p99,
            kTargetMs, p99 <= kTargetMs ? "met" : "MISSED");
    }
    std::fflush(stdout);
    return ok;
}

// The cores this process may run on (fewer than the machine's under taskset).
int CoresAllowed() {
    cpu_set_t set;
    CPU_ZERO(&set);
    return sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set)
                                                       : int(std::thread::hardware_concurrency());
}

// From `start` cameras twice as many each step until pictures are lost or shown late, then halving
// the gap down to kResolution cameras; with `start` == `most` that count alone.
bool WallRamp(Host& host, int seconds, int start, int most) {
    constexpr int kResolution = 8;
    constexpr int kReferenceRuns = 2;
    constexpr double kMostLatencyMs = 1000;  // a wall that shows its pictures later has fallen behind
    std::printf("wall: 640x360 25 fps cameras, the most shown without a lost picture, 99%% within %.0f ms\n",
                kMostLatencyMs);
    struct Step {
        int cameras;
        LiveResult result;
        Reference reference;  // on the step's own stream, right after it
    };
    std::optional<Step> best;
    int failed = 0;  // the fewest cameras seen to lose pictures
    for (int count = start; count > 0;) {
        const LiveRun run{count, 640, 360, std::nullopt, seconds};
        const auto result = RunLive(host, run);
        const bool keepsUp = result && Percentile(result->latencyMs, 0.99) <= kMostLatencyMs;
        const bool ok = result && result->Complete() && keepsUp;
        if (result) {
            std::printf("  %4d cameras: sent %" PRIu64 ", shown %" PRIu64
                        ", CPU %.0f%% of a core (%.2f%% per camera),"
                        " latency median %.0f ms%s\n",
                        count, result->sent, result->shown, result->cpu / result->seconds * 100,
                        result->cpu / result->seconds * 100 / count, Percentile(result->latencyMs, 0.5),
                        !result->Complete() ? "  <- pictures lost"
                        : keepsUp           ? ""
                                            : "  <- falls behind");
            PrintBusiest(*result);
        } else {
            std::printf("  %4d cameras: did not all show pictures\n", count);
        }
        std::fflush(stdout);
        if (ok)
            best = Step{count, *result, MeasureReference(host, run, *result, kReferenceRuns)};
        else
            failed = count;
        const int low = best ? best->cameras : 0;
        if (!failed)
            count = count * 2 <= most ? count * 2 : 0;
        else
            count = failed - low > kResolution ? (low + failed) / 2 / 4 * 4 : 0;
    }
    if (!best) {
        std::printf("  not even %d cameras\n", start);
        return false;
    }
    const auto& [count, r, reference] = best.value();
    const char* what = start == most ? "shown" : failed ? "the most" : "the ramp's end (not the machine's)";
    const int cores = CoresAllowed();
    std::printf("  %s: %d cameras (%dx%d tiles), CPU %.0f%% of a core = %.0f%% of the %d cores allowed\n",
                what, count, r.tileWidth, r.tileHeight, r.cpu / r.seconds * 100,
                r.cpu / r.seconds * 100 / cores, cores);
    PrintReference(r, reference, kReferenceRuns);
    // What FFmpeg's own decode and scale of these pictures costs bounds any wall on these cores.
    for (const auto& [name, perPicture] : {std::pair{"on one thread", reference.decodeScale},
                                           std::pair{"paced", reference.pacedDecodeScale}}) {
        if (perPicture <= 0) continue;
        const double corePerCamera = perPicture * kFps;
        std::printf(
            "  FFmpeg's decode + scale %s: %.2f%% of a core per camera, so the %d cores hold at "
            "most %.0f cameras (the cameras' own work aside)\n",
            name, corePerCamera * 100, cores, cores / corePerCamera);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 8 && std::strcmp(argv[1], "--camera-side") == 0) return RunCameraSide(argv);
    bool pipeline = false, latency = false, wall = false;
    int seconds = 0, wallCameras = 0, rounds = 3;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "pipeline"))
            pipeline = true;
        else if (!std::strcmp(argv[i], "latency"))
            latency = true;
        else if (!std::strcmp(argv[i], "wall"))
            wall = true;
        else if (!std::strcmp(argv[i], "--seconds") && i + 1 < argc)
            seconds = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--cameras") && i + 1 < argc)
            wallCameras = std::max(1, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--rounds") && i + 1 < argc)
            rounds = std::max(1, std::atoi(argv[++i]));
        else {
            std::fprintf(stderr,
                         "usage: live_view_bench [pipeline] [latency] [wall [--cameras N]] [--seconds S] "
                         "[--rounds R]\n");
            return 2;
        }
    }
    if (!pipeline && !latency && !wall) pipeline = latency = wall = true;

    const auto programPath = fs::canonical("/proc/self/exe");
    setenv("PX_PROGRAM_DIR", programPath.parent_path().c_str(), 0);
    setenv("PX_AUDIO", "null", 0);
    if (!px::win::SelectDisplayBackend("headless")) return 1;
    Host host;
    host.program = programPath.filename().string();
    host.folder = fs::temp_directory_path() / ("live_view_bench_" + std::to_string(getpid()));
    fs::create_directories(host.folder);

    ChildProcess p2pd("p2pd", {"--port", "0", "-q"});
    const auto service = p2pd.ReadLine(10000);
    if (!service || service->find(" init ") == std::string::npos) {
        std::fprintf(stderr, "live_view_bench: p2pd did not start\n");
        return 1;
    }
    host.init = service->substr(service->find(" init ") + 6);
    setenv("PX_P2P_INIT_STRING", host.init.c_str(), 1);
    if (NET_Startup(0, 0, OnClientEvent, 0) != 1) return 1;
    NET_SetWaitTime(5, -1, 1);

    std::printf("live_view_bench: %d of the machine's %u cores, load average at start %.1f\n", CoresAllowed(),
                std::thread::hardware_concurrency(), bench::Load());
    bool ok = true;
    if (pipeline)
        ok &= Pipeline(host, seconds ? seconds : 20, rounds, std::nullopt,
                       "pipeline (the library's own latency):");
    if (latency) ok &= Pipeline(host, seconds ? seconds : 20, rounds, 0, "latency (latency setting 0):");
    if (wall)
        ok &= WallRamp(host, seconds ? seconds : 10, wallCameras ? wallCameras : 16,
                       wallCameras ? wallCameras : 1024);
    NET_Cleanup();
    p2pd.Terminate();
    fs::remove_all(host.folder);
    return ok ? 0 : 1;
}
