// Recording throughput: a stream of recorded frames written from memory through the record-file
// writer, against a tight loop of plain sequential writes of the same bytes to the same disk.
// Both end with fdatasync, so the disk is part of both figures.
//
//   record_write_bench [--megabytes N] [--folder DIR]     (default 2048 MB in the system's temp folder)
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

}  // namespace

int main(int argc, char** argv) {
    uint64_t megabytes = 2048;
    std::string folder = std::filesystem::temp_directory_path().string();
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--megabytes")) megabytes = std::strtoull(argv[i + 1], nullptr, 10);
        else if (!std::strcmp(argv[i], "--folder")) folder = argv[i + 1];
    }
    if (megabytes == 0) {
        std::fprintf(stderr, "usage: record_write_bench [--megabytes N] [--folder DIR]\n");
        return 2;
    }
    const uint64_t total = megabytes << 20;
    std::vector<uint8_t> payload(70000);
    for (size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<uint8_t>(i * 131 + 7);
    const std::vector<Frame> gop = Gop();
    const std::string recordPath = folder + "/record_write_bench.h265";
    const std::string plainPath = folder + "/record_write_bench.raw";

    // Through the writer.
    px::SystemClock clock;
    RecordWriter writer(clock);
    if (!writer.Open(recordPath)) {
        std::fprintf(stderr, "record_write_bench: cannot create %s\n", recordPath.c_str());
        return 1;
    }
    auto start = std::chrono::steady_clock::now();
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
    const uint64_t written = static_cast<uint64_t>(writer.Position());
    writer.Close();
    {
        int fd = ::open(recordPath.c_str(), O_WRONLY);
        if (fd >= 0) {
            fdatasync(fd);
            ::close(fd);
        }
    }
    const double recordSeconds = Seconds(start);
    const uint64_t fileSize = std::filesystem::file_size(recordPath);
    std::filesystem::remove(recordPath);

    // The reference: the same number of bytes in 512 KB writes.
    int fd = ::open(plainPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) {
        std::fprintf(stderr, "record_write_bench: cannot create %s\n", plainPath.c_str());
        return 1;
    }
    std::vector<uint8_t> block(RecordWriter::kDefaultBufferSize, 0x5A);
    start = std::chrono::steady_clock::now();
    for (uint64_t done = 0; done < fileSize;) {
        size_t n = static_cast<size_t>(std::min<uint64_t>(block.size(), fileSize - done));
        if (::write(fd, block.data(), n) != static_cast<ssize_t>(n)) {
            std::fprintf(stderr, "record_write_bench: write failed\n");
            return 1;
        }
        done += n;
    }
    fdatasync(fd);
    ::close(fd);
    const double plainSeconds = Seconds(start);
    std::filesystem::remove(plainPath);

    const double mb = static_cast<double>(fileSize) / (1 << 20);
    std::printf("record files: %.0f MB of frames (%.0f MB with index) in %s\n", static_cast<double>(written) / (1 << 20),
                mb, folder.c_str());
    std::printf("  record writer   %.2f s  %.0f MB/s\n", recordSeconds, mb / recordSeconds);
    std::printf("  plain writes    %.2f s  %.0f MB/s\n", plainSeconds, mb / plainSeconds);
    std::printf("  ratio (writer time / plain time) %.2f\n", recordSeconds / plainSeconds);
    return 0;
}
