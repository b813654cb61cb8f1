// Recording throughput: a stream of recorded frames written from memory through the record-file
// writer, against a tight loop of plain sequential writes of the same bytes to the same disk.
// Both end with fdatasync, so the disk is part of both figures. The two sides take turns going
// first, so that the write-back one leaves behind falls on each alike; wall time and CPU time (of
// this process: the copies, the system calls, the sync) are the medians of the rounds.
//
//   record_write_bench [--megabytes N] [--rounds R] [--folder DIR]
//   (default 2048 MB, 4 rounds, in the system's temp folder)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include "record_writer.h"

namespace {

using pallox::record::FrameHeader;
using pallox::record::RecordWriter;

// A GOP of 25 frames like a 2 Mbit/s stream: a large key frame and smaller frames, with sound.
struct Frame {
    bool audio, key;
    uint32_t size;
};

std::vector<Frame> Gop() {
    std::vector<Frame> gop;
    for (int i = 0; i < 25; ++i) {
        gop.push_back({false, i == 0, i == 0 ? 60000u : 8000u});
        if (i % 2 == 0) gop.push_back({true, false, 164});
    }
    return gop;
}

// Calls write for the frames of a recording that reaches `total` bytes; returns the size of its
// file, index included.
uint64_t Frames(uint64_t total, const std::function<void(const FrameHeader&)>& write) {
    const std::vector<Frame> gop = Gop();
    uint64_t size = pallox::record::kFileHeaderSize;
    uint64_t keyFrames = 0;
    uint32_t timestamp = 0;
    while (size < total) {
        for (const Frame& f : gop) {
            FrameHeader h;
            h.length = f.size;
            h.audio = f.audio;
            h.kind = f.audio ? 1 : f.key ? 7 : 1;
            h.width = 640;
            h.height = 360;
            h.timestamp = f.audio ? timestamp : (timestamp += 40);
            write(h);
            size += pallox::record::kFrameHeaderSize + f.size;
            keyFrames += f.key;
        }
    }
    return size + pallox::record::kIndexFrameSize + pallox::record::kIndexEntrySize * keyFrames;
}

struct Cost {
    double wall = 0;  // seconds
    double cpu = 0;   // seconds of this process, user and system
};

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Runs work (false: it failed) and measures it; wall is -1 after a failure.
Cost Measure(const std::function<bool()>& work) {
    const double cpu = CpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    bool ok = work();
    Cost cost{std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
              CpuSeconds() - cpu};
    if (!ok) cost.wall = -1;
    return cost;
}

bool Sync(const std::string& path) {
    int fd = ::open(path.c_str(), O_WRONLY);
    if (fd < 0) return false;
    bool synced = fdatasync(fd) == 0;
    ::close(fd);
    return synced;
}

// Writes `total` bytes of frames through the writer and syncs the file.
bool WriteRecord(const std::string& path, uint64_t total, const std::vector<uint8_t>& payload) {
    px::SystemClock clock;
    RecordWriter writer(clock);
    if (!writer.Open(path)) return false;
    writer.WriteHeader({96, 1, 640, 360, 0, 25});
    Frames(total, [&](const FrameHeader& h) { writer.WriteFrame(h, payload.data()); });
    return writer.Close() == RecordWriter::CloseResult::kClosed && Sync(path);
}

// The reference: the same number of bytes in a tight loop of 512 KB writes, synced.
bool WritePlain(const std::string& path, uint64_t size) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return false;
    std::vector<uint8_t> block(RecordWriter::kDefaultBufferSize, 0x5A);
    bool ok = true;
    for (uint64_t done = 0; ok && done < size;) {
        size_t n = static_cast<size_t>(std::min<uint64_t>(block.size(), size - done));
        ok = ::write(fd, block.data(), n) == static_cast<ssize_t>(n);
        done += n;
    }
    ok = ok && fdatasync(fd) == 0;
    ::close(fd);
    return ok;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
    uint64_t megabytes = 2048;
    int rounds = 4;
    std::string folder = std::filesystem::temp_directory_path().string();
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--megabytes"))
            megabytes = std::strtoull(argv[i + 1], nullptr, 10);
        else if (!std::strcmp(argv[i], "--rounds"))
            rounds = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--folder"))
            folder = argv[i + 1];
    }
    if (megabytes == 0 || rounds < 1) {
        std::fprintf(stderr, "usage: record_write_bench [--megabytes N] [--rounds R] [--folder DIR]\n");
        return 2;
    }
    std::vector<uint8_t> payload(70000);
    for (size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<uint8_t>(i * 131 + 7);
    const uint64_t total = megabytes << 20;
    const uint64_t fileSize = Frames(total, [](const FrameHeader&) {});
    const std::string recordPath = folder + "/record_write_bench.h265";
    const std::string plainPath = folder + "/record_write_bench.raw";

    // Each file goes as soon as it is measured, so that its pages do not weigh on the other side.
    auto once = [](const std::string& path, const std::function<bool()>& work) {
        Cost cost = Measure(work);
        std::filesystem::remove(path);
        return cost;
    };
    auto record = [&] { return once(recordPath, [&] { return WriteRecord(recordPath, total, payload); }); };
    auto plain = [&] { return once(plainPath, [&] { return WritePlain(plainPath, fileSize); }); };
    // A round before the measured ones: the first writes of a run also pay for taking the page
    // cache over from whatever held it.
    record();
    plain();
    std::vector<double> recordWall, recordCpu, plainWall, plainCpu;
    for (int round = 0; round < rounds; ++round) {
        Cost first = round % 2 ? record() : plain();
        Cost second = round % 2 ? plain() : record();
        const Cost& r = round % 2 ? first : second;
        const Cost& p = round % 2 ? second : first;
        if (r.wall < 0 || p.wall < 0) {
            std::fprintf(stderr, "record_write_bench: cannot write in %s\n", folder.c_str());
            return 1;
        }
        std::printf("  round %d (%s first): writer %.2f s wall, %.3f s CPU; plain %.2f s wall, %.3f s CPU\n",
                    round + 1, round % 2 ? "writer" : "plain", r.wall, r.cpu, p.wall, p.cpu);
        recordWall.push_back(r.wall);
        recordCpu.push_back(r.cpu);
        plainWall.push_back(p.wall);
        plainCpu.push_back(p.cpu);
    }
    const double mb = static_cast<double>(fileSize) / (1 << 20);
    const double rw = Median(recordWall), rc = Median(recordCpu), pw = Median(plainWall),
                 pc = Median(plainCpu);
    std::printf("record files: %.0f MB (frames and index) in %s, medians of %d rounds\n", mb, folder.c_str(),
                rounds);
    std::printf("  record writer   %.2f s wall (%.0f MB/s)   %.3f s CPU\n", rw, mb / rw, rc);
    std::printf("  plain writes    %.2f s wall (%.0f MB/s)   %.3f s CPU\n", pw, mb / pw, pc);
    std::printf("  ratio writer / plain: wall %.2f, CPU %.2f\n", rw / pw, rc / pc);
    return 0;
}
