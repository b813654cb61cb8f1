// Clip export: a 1080p H.264 record file with G.711 sound exported to AVI through the library,
// against FFmpeg muxing the same content (raw H.264 and an A-law WAV) into an AVI with the
// pictures copied and the sound decoded to 16-bit PCM, the same work the exporter does.
//
//   clip_export_bench [--seconds N] [--rounds R] [--folder DIR]
//   (default 600 s of 25 fps video, 3 rounds, in the system's temp folder)
//
// The content is generated once per folder and length with the ffmpeg program and kept.
#include "Pallox.h"
#include "clip_content_options.h"
#include "record_writer.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using pallox::record::FrameHeader;
using pallox::record::RecordWriter;

namespace {

constexpr int kFps = 25;
constexpr int kSoundFrameSamples = 160;  // 20 ms at 8000 Hz, as the devices send

bool Run(const std::string& command) {
    if (std::system(command.c_str()) == 0) return true;
    std::fprintf(stderr, "failed: %s\n", command.c_str());
    return false;
}

// Packets of one file through libavformat's demuxer, in file order.
template <typename Each>
bool ForEachPacket(const fs::path& file, Each each) {
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, file.c_str(), nullptr, nullptr) < 0) return false;
    avformat_find_stream_info(format, nullptr);
    AVPacket* packet = av_packet_alloc();
    while (av_read_frame(format, packet) >= 0) {
        each(*packet);
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    avformat_close_input(&format);
    return true;
}

// The record file of the content: every access unit with its key flag, A-law sound in 160-byte
// frames behind the device's 4-byte prefix, interleaved by time.
bool WriteRecordFile(const fs::path& h264, const fs::path& wav, const fs::path& record) {
    std::vector<uint8_t> alaw;
    if (!ForEachPacket(wav, [&](const AVPacket& p) { alaw.insert(alaw.end(), p.data, p.data + p.size); }))
        return false;
    px::SystemClock clock;
    RecordWriter writer(clock);
    if (!writer.Open(record.string())) return false;
    writer.WriteHeader({96, 1, 1920, 1080, 0, kFps});
    size_t sound = 0, frame = 0;
    std::vector<uint8_t> soundFrame(4 + kSoundFrameSamples, 0xD5);
    bool ok = ForEachPacket(h264, [&](const AVPacket& p) {
        uint32_t ms = static_cast<uint32_t>(frame++ * 1000 / kFps);
        FrameHeader h;
        h.length = static_cast<uint32_t>(p.size);
        h.kind = (p.flags & AV_PKT_FLAG_KEY) ? 7 : 1;
        h.width = 1920;
        h.height = 1080;
        h.timestamp = ms;
        writer.WriteFrame(h, p.data);
        while ((sound + kSoundFrameSamples) <= alaw.size() && sound * 1000 / 8000 <= ms) {
            std::copy_n(alaw.data() + sound, kSoundFrameSamples, soundFrame.data() + 4);
            sound += kSoundFrameSamples;
            FrameHeader a;
            a.audio = true;
            a.kind = 1;
            a.length = static_cast<uint32_t>(soundFrame.size());
            a.timestamp = ms;
            writer.WriteFrame(a, soundFrame.data());
        }
    });
    return writer.Close() == RecordWriter::CloseResult::kClosed && ok;
}

struct ClipWait {
    std::mutex lock;
    std::condition_variable changed;
    int final = 0;
} gWait;

void OnStatus(NET_CLIP, int status, int, uintptr_t) {
    if (status == 0) return;
    std::lock_guard guard(gWait.lock);
    gWait.final = status;
    gWait.changed.notify_all();
}

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Seconds to export the record file and finish the AVI; -1 on failure.
double ExportOnce(const fs::path& record, const fs::path& target) {
    fs::remove(target);
    {
        std::lock_guard guard(gWait.lock);
        gWait.final = 0;
    }
    const auto start = std::chrono::steady_clock::now();
    NET_CLIP clip = NET_ClientReplayStartClip(record.c_str(), target.c_str(), 0, -1, 0, 1);
    if (!clip) return -1;
    int status;
    {
        std::unique_lock guard(gWait.lock);
        gWait.changed.wait(guard, [] { return gWait.final != 0; });
        status = gWait.final;
    }
    NET_ClientReplayStopClip(clip);
    double seconds = Seconds(start);
    return status == 1 ? seconds : -1;
}

double FfmpegOnce(const fs::path& h264, const fs::path& wav, const fs::path& target) {
    fs::remove(target);
    const auto start = std::chrono::steady_clock::now();
    bool ok = Run("ffmpeg -nostdin -v error -y -i '" + h264.string() + "' -i '" + wav.string() +
                  "' -c:v copy -c:a pcm_s16le '" + target.string() + "'");
    return ok ? Seconds(start) : -1;
}

}  // namespace

int main(int argc, char** argv) {
    const ClipContentOptions options = ParseClipContentOptions(argc, argv, 3);
    const int seconds = options.seconds, rounds = options.rounds;
    const fs::path& folder = options.folder;
    fs::create_directories(folder);
    const fs::path h264 = folder / "same.h264", wav = folder / "same.wav", record = folder / "same.h265";
    const fs::path partial = folder / "same.h265.part";
    if (!fs::exists(record)) {
        std::printf("generating %d s of 1080p H.264 and G.711 sound in %s\n", seconds, folder.c_str());
        std::string t = std::to_string(seconds);
        if (!Run("ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=1920x1080:rate=" +
                 std::to_string(kFps) + " -t " + t + " -c:v libx264 -preset ultrafast -g " +
                 std::to_string(kFps) + " -pix_fmt yuv420p '" + h264.string() + "'") ||
            !Run("ffmpeg -nostdin -v error -y -f lavfi -i sine=frequency=440:sample_rate=8000 -t " + t +
                 " -c:a pcm_alaw '" + wav.string() + "'") ||
            !WriteRecordFile(h264, wav, partial)) {
            return 1;
        }
        fs::rename(partial, record);
    }
    NET_SetClipCallback(&OnStatus);
    double best = 1e30, bestFfmpeg = 1e30;
    for (int r = 0; r < rounds; ++r) {  // alternating, best of each
        double ours = ExportOnce(record, folder / "clip.avi");
        double theirs = FfmpegOnce(h264, wav, folder / "ffmpeg.avi");
        if (ours < 0 || theirs < 0) {
            std::fprintf(stderr, "a round failed\n");
            return 1;
        }
        best = std::min(best, ours);
        bestFfmpeg = std::min(bestFfmpeg, theirs);
    }
    std::printf("content: %d s, record file %.1f MB\n", seconds, fs::file_size(record) / 1e6);
    std::printf("clip export to AVI:   %.3f s (%.2f MB)\n", best, fs::file_size(folder / "clip.avi") / 1e6);
    std::printf("ffmpeg copy + PCM:    %.3f s (%.2f MB)\n", bestFfmpeg,
                fs::file_size(folder / "ffmpeg.avi") / 1e6);
    std::printf("ratio (export / ffmpeg): %.2f\n", best / bestFfmpeg);
    return 0;
}
