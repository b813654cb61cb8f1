// Recording throughput: a stream of recorded frames written from memory through the record-file
// writer, against a tight loop of plain sequential writes of the same bytes to the same disk.
// Both end with fdatasync, so the disk is part of both figures.
//
//   record_write_bench [--megabytes N] [--rounds R] [--folder DIR]
//   (default 2048 MB, 3 rounds, in the system's temp folder)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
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

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Writes `total` bytes of frames through the writer and syncs the file; the seconds taken, or
// -1. *fileSize receives the size of the file with its index.
double WriteRecord(const std::string& path, uint64_t total, const std::vector<uint8_t>& payload,
                   uint64_t* fileSize) {
    px::SystemClock clock;
    RecordWriter writer(clock);
    if (!writer.Open(path)) return -1;
    const std::vector<Frame> gop = Gop();
    const auto start = std::chrono::steady_clock::now();
    writer.WriteHeader({96, 1, 640, 360, 0, 25});
    uint32_t timestamp = 0;
    while (static_cast<uint64_t>(writer.Position()) < total) {
        for (const Frame& f : gop) {
            FrameHeader h;
            h.length = f.size;
            h.audio = f.audio;
            h.kind = f.audio ? 1 : f.key ? 7 : 1;
            h.width = 640;
            h.height = 360;
            h.timestamp = f.audio ? timestamp : (timestamp += 40);
            writer.WriteFrame(h, payload.data());
        }
    }
    if (writer.Close() != RecordWriter::CloseResult::kClosed) return -1;
    int fd = ::open(path.c_str(), O_WRONLY);
    if (fd < 0) return -1;
    fdatasync(fd);
    ::close(fd);
    const double seconds = Seconds(start);
    *fileSize = std::filesystem::file_size(path);
    std::filesystem::remove(path);
    return seconds;
}

// The reference: the same number of bytes in a tight loop of 512 KB writes, synced.
double WritePlain(const std::string& path, uint64_t size) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return -1;
    std::vector<uint8_t> block(RecordWriter::kDefaultBufferSize, 0x5A);
    const auto start = std::chrono::steady_clock::now();
    for (uint64_t done = 0; done < size;) {
        size_t n = static_cast<size_t>(std::min<uint64_t>(block.size(), size - done));
        if (::write(fd, block.data(), n) != static_cast<ssize_t>(n)) {
            ::close(fd);
            return -1;
        }
        done += n;
    }
    fdatasync(fd);
    ::close(fd);
    const double seconds = Seconds(start);
    std::filesystem::remove(path);
    return seconds;
}

}  // namespace

int main(int argc, char** argv) {
    uint64_t megabytes = 2048;
    int rounds = 3;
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
    // Alternating rounds, best of each: the disk's write-back of one phase does not land on the
    // other's account.
    double bestRecord = 1e9, bestPlain = 1e9;
    uint64_t fileSize = 0;
    for (int round = 0; round < rounds; ++round) {
        double plain =
            WritePlain(folder + "/record_write_bench.raw", fileSize ? fileSize : (megabytes << 20));
        double record = WriteRecord(folder + "/record_write_bench.h265", megabytes << 20, payload, &fileSize);
        if (plain < 0 || record < 0) {
            std::fprintf(stderr, "record_write_bench: cannot write in %s\n", folder.c_str());
            return 1;
        }
        bestPlain = std::min(bestPlain, plain);
        bestRecord = std::min(bestRecord, record);
    }
    const double mb = static_cast<double>(fileSize) / (1 << 20);
    std::printf("record files: %.0f MB (frames and index) in %s, best of %d rounds\n", mb, folder.c_str(),
                rounds);
    std::printf("  record writer   %.2f s  %.0f MB/s\n", bestRecord, mb / bestRecord);
    std::printf("  plain writes    %.2f s  %.0f MB/s\n", bestPlain, mb / bestPlain);
    std::printf("  ratio (writer time / plain time) %.2f\n", bestRecord / bestPlain);
    return 0;
}
