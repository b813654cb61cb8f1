// Record-file player: open and seek times in a 1 GB record file, through a file client of
// libPallox.so that draws into a 960x540 window on the headless display backend, against
// libavformat and libavcodec (the libraries behind ffprobe and `ffmpeg -ss`, called in this
// process so that no program start is counted) opening and seeking the same pictures in a
// Matroska file.
//
//   file_player_bench [--megabytes N] [--seeks K] [--folder DIR]
//   (defaults: 1024 MB, 20 seeks, a new folder in the system's temp folder; run from build/release/bin)
//
// Content, made at every run and deleted at its end: camsim's 1920x1080 25 fps H.264 test loop of
// 10 s (a key frame every second, each picture's number in the loop burnt into its luma plane),
// repeated with running timestamps until the record file holds N MB; the same access units go to
// a raw H.264 file that `ffmpeg -c copy` puts into same.mkv.
//
//   open  NET_OpenFile until its first picture is presented (read back through the presenter
//         layer's observer), against avformat_open_input + avformat_find_stream_info + the first
//         picture decoded. The time NET_OpenFile itself takes (reading the index) is shown apart.
//   seek  NET_ReplaySeek to a second while paused until the picture of the key frame at that
//         second is presented, against av_seek_frame (backward) + that picture decoded; the same
//         seconds, drawn at random, for both. Each picture's number is checked.
//
// Every figure is the median of its rounds, taken with the files in the page cache (warm) and with
// their pages dropped before each round (cold, posix_fadvise DONTNEED).
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "Pallox.h"
#include "camsim/media.h"
#include "camsim/overlay.h"
#include "record_writer.h"
#include "shown_pictures.h"
#include "video_presenter.h"
#include "win_display.h"
#include "winuser.h"

namespace fs = std::filesystem;

namespace {

constexpr int kFps = 25;
constexpr int kLoopPictures = 10 * kFps;
constexpr int kWidth = 1920, kHeight = 1080;
constexpr int kOpenRounds = 5;
constexpr int kWaitMs = 10000;

double MsSince(int64_t startNs) { return double(bench::MonotonicNs() - startNs) / 1e6; }

double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

bool Run(const std::string& command) {
    if (std::system(command.c_str()) == 0) return true;
    std::fprintf(stderr, "failed: %s\n", command.c_str());
    return false;
}

// Makes the record file of at least `bytes` and the Matroska file of the same pictures; the
// number of seconds they hold, 0 on failure.
int MakeContent(const fs::path& record, const fs::path& matroska, int64_t bytes) {
    const camsim::VideoLoop loop =
        camsim::EncodeVideoLoop({camsim::VideoCodec::kH264, kWidth, kHeight, kFps}, kLoopPictures, "");
    const fs::path raw = matroska.parent_path() / "same.h264";
    FILE* rawFile = std::fopen(raw.c_str(), "wb");
    px::SystemClock clock;
    pallox::record::RecordWriter writer(clock);
    if (!rawFile || !writer.Open(record.string())) return 0;
    writer.WriteHeader({pallox::record::kVideoH264, pallox::record::kAudioNone, kWidth, kHeight, 0, kFps});
    int64_t pictures = 0;
    bool ok = true;
    while (ok && (writer.Position() < bytes || pictures % kLoopPictures != 0)) {
        const camsim::AccessUnit& unit = loop.units[size_t(pictures % kLoopPictures)];
        pallox::record::FrameHeader header;
        header.length = uint32_t(unit.data.size());
        header.kind = unit.key ? pallox::record::kFrameTypeKey : pallox::record::kFrameTypeOther;
        header.width = kWidth;
        header.height = kHeight;
        header.timestamp = uint32_t(pictures * 1000 / kFps);
        ok = writer.WriteFrame(header, unit.data.data()) &&
             std::fwrite(unit.data.data(), 1, unit.data.size(), rawFile) == unit.data.size();
        ++pictures;
    }
    ok = std::fclose(rawFile) == 0 && ok;
    ok = writer.Close() == pallox::record::RecordWriter::CloseResult::kClosed && ok;
    ok = ok && Run("ffmpeg -nostdin -v error -y -fflags +genpts -f h264 -framerate " + std::to_string(kFps) +
                   " -i '" + raw.string() + "' -c copy '" + matroska.string() + "'");
    fs::remove(raw);
    return ok ? int(pictures / kFps) : 0;
}

// Writes the file's pages out and, with `drop`, takes them out of the page cache; without, reads
// it whole so that it is in the cache.
void SetCache(const fs::path& path, bool drop) {
    const int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0) return;
    fdatasync(fd);
    if (drop) {
        posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    } else {
        std::vector<char> buffer(1 << 20);
        while (read(fd, buffer.data(), buffer.size()) > 0) {}
    }
    close(fd);
}

int PictureNumber(const uint8_t* luma, int stride, int width, int height) {
    const auto text = camsim::ReadOverlayLine({const_cast<uint8_t*>(luma), stride, width, height},
                                              camsim::kOverlayLineFrame, 6);
    return text ? std::atoi(text->c_str()) : -1;
}

// The reference: the Matroska file through libavformat and a one-thread libavcodec decoder.
class Reference {
public:
    ~Reference() { Close(); }

    // Opens the file and decodes the first picture; its number, -1 on failure.
    int Open(const fs::path& path) {
        if (avformat_open_input(&format_, path.c_str(), nullptr, nullptr) < 0 ||
            avformat_find_stream_info(format_, nullptr) < 0)
            return -1;
        stream_ = av_find_best_stream(format_, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        if (stream_ < 0) return -1;
        const AVCodecParameters* parameters = format_->streams[stream_]->codecpar;
        const AVCodec* decoder = avcodec_find_decoder(parameters->codec_id);
        codec_ = decoder ? avcodec_alloc_context3(decoder) : nullptr;
        if (!codec_ || avcodec_parameters_to_context(codec_, parameters) < 0) return -1;
        codec_->thread_count = 1;
        if (avcodec_open2(codec_, decoder, nullptr) < 0) return -1;
        packet_ = av_packet_alloc();
        frame_ = av_frame_alloc();
        return NextPicture();
    }

    // Seeks to the key frame at or before `second` and decodes its picture; its number.
    int Seek(int second) {
        const AVStream* stream = format_->streams[stream_];
        const int64_t start = stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time;
        const int64_t target = start + av_rescale(second, stream->time_base.den, stream->time_base.num);
        if (av_seek_frame(format_, stream_, target, AVSEEK_FLAG_BACKWARD) < 0) return -1;
        avcodec_flush_buffers(codec_);
        return NextPicture();
    }

    void Close() {
        av_frame_free(&frame_);
        av_packet_free(&packet_);
        avcodec_free_context(&codec_);
        avformat_close_input(&format_);
    }

private:
    int NextPicture() {
        while (av_read_frame(format_, packet_) >= 0) {
            const bool video = packet_->stream_index == stream_;
            const int sent = video ? avcodec_send_packet(codec_, packet_) : 0;
            av_packet_unref(packet_);
            if (sent < 0) return -1;
            if (video && avcodec_receive_frame(codec_, frame_) == 0)
                return PictureNumber(frame_->data[0], frame_->linesize[0], frame_->width, frame_->height);
        }
        return -1;
    }

    AVFormatContext* format_ = nullptr;
    AVCodecContext* codec_ = nullptr;
    AVPacket* packet_ = nullptr;
    AVFrame* frame_ = nullptr;
    int stream_ = -1;
};

struct Times {
    std::vector<double> openCall, open, seek;
};

int gWrongPictures = 0;

void Check(int number, int expected, const char* what) {
    if (number == expected) return;
    ++gWrongPictures;
    std::fprintf(stderr, "%s: picture %d instead of %d\n", what, number, expected);
}

bool Failed(const char* what) {
    std::fprintf(stderr, "file_player_bench: %s\n", what);
    return false;
}

int ExpectedAt(int second) { return second * kFps % kLoopPictures; }

// Closed before the pictures' observer goes, so that nothing presents into a gone observer.
using FileClient = std::unique_ptr<PalloxClient, int (*)(NET_CLIENT)>;

// Opens, waits for the first picture and closes, kOpenRounds times; then opens once more, pauses and seeks.
bool MeasureLibrary(const fs::path& record, HWND window, const std::vector<int>& seconds, bool cold,
                    Times& t) {
    bench::ShownPictures shown({window});
    for (int round = 0; round <= kOpenRounds; ++round) {
        if (cold) SetCache(record, true);
        const int64_t start = bench::MonotonicNs();
        const FileClient client(NET_OpenFile(record.c_str(), window, 0, 0), NET_CloseFile);
        if (!client) return Failed("NET_OpenFile refused the record file");
        const double callMs = MsSince(start);
        const auto first = shown.FirstAfter(0, start, kWaitMs);
        if (!first) return Failed("no picture after NET_OpenFile");
        Check(first->number, 0, "library open");
        if (round < kOpenRounds) {
            t.openCall.push_back(callMs);
            t.open.push_back(double(first->ns - start) / 1e6);
        } else {
            NET_ReplayPause(client.get());
            std::this_thread::sleep_for(std::chrono::milliseconds(300));  // what was queued is shown
            for (int second : seconds) {
                if (cold) SetCache(record, true);
                const int64_t seekStart = bench::MonotonicNs();
                NET_ReplaySeek(client.get(), second);
                const auto picture = shown.FirstAfter(0, seekStart, kWaitMs);
                if (!picture) return Failed("no picture after NET_ReplaySeek");
                t.seek.push_back(double(picture->ns - seekStart) / 1e6);
                Check(picture->number, ExpectedAt(second), "library seek");
            }
        }
    }
    return true;
}

bool MeasureReference(const fs::path& matroska, const std::vector<int>& seconds, bool cold, Times& t) {
    for (int round = 0; round <= kOpenRounds; ++round) {
        if (cold) SetCache(matroska, true);
        Reference reference;
        const int64_t start = bench::MonotonicNs();
        const int first = reference.Open(matroska);
        const double openMs = MsSince(start);
        if (first < 0) return Failed("libavformat could not open same.mkv");
        Check(first, 0, "reference open");
        if (round < kOpenRounds) {
            t.open.push_back(openMs);
            continue;
        }
        for (int second : seconds) {
            if (cold) SetCache(matroska, true);
            const int64_t seekStart = bench::MonotonicNs();
            const int number = reference.Seek(second);
            t.seek.push_back(MsSince(seekStart));
            Check(number, ExpectedAt(second), "reference seek");
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    int megabytes = 1024, seeks = 20;
    fs::path folder = fs::temp_directory_path() / ("file_player_bench_" + std::to_string(getpid()));
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--megabytes"))
            megabytes = std::max(1, std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--seeks"))
            seeks = std::max(1, std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--folder"))
            folder = fs::path(argv[i + 1]) / "file_player_bench";
        else {
            std::fprintf(stderr, "usage: file_player_bench [--megabytes N] [--seeks K] [--folder DIR]\n");
            return 2;
        }
    }
    av_log_set_level(AV_LOG_ERROR);
    setenv("PX_AUDIO", "null", 0);
    if (!px::win::SelectDisplayBackend("headless") || NET_Startup(0, 0, nullptr, 0) != 1) return 1;
    fs::create_directories(folder);
    const fs::path record = folder / "same.h265", matroska = folder / "same.mkv";
    std::printf("file_player_bench: making %d MB of 1080p25 H.264 in %s\n", megabytes, folder.c_str());
    std::fflush(stdout);
    const int length = MakeContent(record, matroska, int64_t(megabytes) << 20);
    if (length < 2) {
        fs::remove_all(folder);
        return 1;
    }
    std::mt19937 random(9);
    std::vector<int> seconds;
    for (int i = 0; i < seeks; ++i)
        seconds.push_back(std::uniform_int_distribution<int>(1, length - 1)(random));

    const HWND window = CreateWindowEx(0, px::media::VideoWindowClass(), L"file_player_bench",
                                       WS_POPUP | WS_VISIBLE, 0, 0, 960, 540, 0, 0, 0, nullptr);

    std::printf("record file %.1f MB, %s %.1f MB, %d s of video, %d key frames\n",
                double(fs::file_size(record)) / 1e6, matroska.filename().c_str(),
                double(fs::file_size(matroska)) / 1e6, length, length);
    bool ok = true;
    for (const bool cold : {false, true}) {
        SetCache(record, cold);
        SetCache(matroska, cold);
        Times library, reference;
        ok = MeasureLibrary(record, window, seconds, cold, library) && ok;
        ok = MeasureReference(matroska, seconds, cold, reference) && ok;
        if (!ok) break;
        const double open = Median(library.open), referenceOpen = Median(reference.open);
        const double seek = Median(library.seek), referenceSeek = Median(reference.seek);
        std::printf("%s cache (medians of %d opens, %d seeks):\n", cold ? "cold" : "warm", kOpenRounds,
                    seeks);
        std::printf(
            "  open to first picture: library %.1f ms (NET_OpenFile %.1f ms), libavformat %.1f ms, ratio "
            "%.2f\n",
            open, Median(library.openCall), referenceOpen, open / referenceOpen);
        std::printf("  seek to its picture:   library %.1f ms, libavformat %.1f ms, ratio %.2f\n", seek,
                    referenceSeek, seek / referenceSeek);
    }
    std::printf("pictures not the expected ones: %d\n", gWrongPictures);
    DestroyWindow(window);
    NET_Cleanup();
    fs::remove_all(folder);
    return ok && gWrongPictures == 0 ? 0 : 1;
}
