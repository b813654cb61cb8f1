// Quillet's job list: six record files of 1080p H.264 with G.711 sound converted at once by the
// tool's dialog (on the real clock, so its one start a second is part of the time), against six
// FFmpeg runs muxing the same content (raw H.264 and an A-law WAV) into AVI files with the
// pictures copied and the sound decoded to 16-bit PCM. The FFmpeg runs go two ways: started one
// a second, as the tool starts its files (the fair reference), and all six at once. The three
// alternate in each round; the figures are the medians of the rounds' times and ratios.
//
//   quillet_bench [--seconds N] [--rounds R] [--folder DIR]
//   (default 600 s of 25 fps video, 3 rounds, in the system's temp folder)
//
// The content is generated once per folder and length with the ffmpeg program and kept; the six
// sources of each side are hard links of one file, so they need its space only once.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Pallox.h"
#include "clip_content_options.h"
#include "codepage.h"
#include "quillet_dlg.h"
#include "quillet_resource.h"
#include "round_stats.h"
#include "status_text.h"
#include "win_display.h"

namespace fs = std::filesystem;

namespace {

using bench::Load;
using bench::Median;

constexpr int kFiles = 6;

bool Run(const std::string& command) {
    if (std::system(command.c_str()) == 0) return true;
    std::fprintf(stderr, "failed: %s\n", command.c_str());
    return false;
}

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The content, made with ffmpeg and written as a record file by clip_export_bench's generator
// (run with the same folder), whose files this benchmark links.
bool Generate(const fs::path& folder, int seconds, const fs::path& program) {
    if (fs::exists(folder / "same.h265")) return true;
    const fs::path generator = program.parent_path() / "clip_export_bench";
    return Run("'" + generator.string() + "' --seconds " + std::to_string(seconds) +
               " --rounds 1 --folder '" + folder.parent_path().string() + "' >/dev/null");
}

// Hard links name_1 ... name_6 of `file` in `folder`.
std::vector<fs::path> Links(const fs::path& file, const fs::path& folder, const std::string& extension) {
    std::vector<fs::path> links;
    fs::create_directories(folder);
    for (int i = 1; i <= kFiles; ++i) {
        const fs::path link = folder / ("cam" + std::to_string(i) + extension);
        if (!fs::exists(link)) fs::create_hard_link(file, link);
        links.push_back(link);
    }
    return links;
}

// Seconds until the dialog shows a final status on every row; -1 when one is not "OK".
double QuilletOnce(const std::vector<fs::path>& sources, const fs::path& output) {
    fs::remove_all(output);
    fs::create_directories(output);
    CQuilletDlg dlg;
    if (!dlg.Create(IDD_QUILLET_DIALOG)) return -1;
    ::SetWindowText(dlg.GetDlgItem(IDC_OUTPUT_FOLDER)->m_hWnd, px::FromUtf8(output.string()).c_str());
    for (const fs::path& source : sources) dlg.AddFiles({CString(px::FromUtf8(source.string()).c_str())});
    auto* list = static_cast<CListCtrl*>(dlg.GetDlgItem(IDC_FILE_LIST));
    const auto start = std::chrono::steady_clock::now();
    dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_START, BN_CLICKED),
                    static_cast<LPARAM>(dlg.GetDlgItem(IDC_START)->m_hWnd));
    auto finished = [&] {
        for (int row = 0; row < list->GetItemCount(); ++row) {
            const CString text = list->GetItemText(row, 1);
            if (text.IsEmpty() || text.Right(1) == L"%") return false;
        }
        return true;
    };
    MSG msg;
    while (!finished() && ::GetMessage(&msg, 0, 0, 0) > 0) {
        if (dlg.PreTranslateMessage(&msg)) continue;
        ::TranslateMessage(&msg);
        ::DispatchMessage(&msg);
    }
    const double seconds = Seconds(start);
    bool ok = true;
    for (int row = 0; row < list->GetItemCount(); ++row) ok = ok && list->GetItemText(row, 1) == L"OK";
    dlg.SendMessage(WM_CLOSE);
    dlg.DestroyWindow();
    return ok ? seconds : -1;
}

// Six FFmpeg runs, started `spacing` seconds apart (0: all at once); seconds until the last
// ends, -1 when one failed.
double FfmpegOnce(const std::vector<fs::path>& videos, const std::vector<fs::path>& sounds,
                  const fs::path& output, int spacing) {
    fs::remove_all(output);
    fs::create_directories(output);
    std::string command;
    for (int i = 0; i < kFiles; ++i) {
        const auto index = static_cast<size_t>(i);
        if (i > 0 && spacing > 0) command += "sleep " + std::to_string(spacing) + "; ";
        command += "ffmpeg -nostdin -v error -y -i '" + videos[index].string() + "' -i '" +
                   sounds[index].string() + "' -c:v copy -c:a pcm_s16le '" +
                   (output / ("cam" + std::to_string(i + 1) + ".avi")).string() + "' & ";
    }
    const auto start = std::chrono::steady_clock::now();
    // Each run's status is checked by its output below; `wait` waits for all six.
    const bool ok = Run("bash -c \"" + command + "wait\"");
    const double seconds = Seconds(start);
    for (int i = 1; i <= kFiles; ++i)
        if (!fs::exists(output / ("cam" + std::to_string(i) + ".avi"))) return -1;
    return ok ? seconds : -1;
}

uintmax_t FolderBytes(const fs::path& folder) {
    uintmax_t bytes = 0;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file()) bytes += entry.file_size();
    return bytes;
}

}  // namespace

int main(int argc, char** argv) {
    const ClipContentOptions options = ParseClipContentOptions(argc, argv, 3);
    const int seconds = options.seconds, rounds = options.rounds;
    const fs::path& folder = options.folder;
    if (!Generate(folder, seconds, fs::canonical("/proc/self/exe"))) return 1;
    const auto records = Links(folder / "same.h265", folder / "quillet-sources", ".h265");
    const auto videos = Links(folder / "same.h264", folder / "ffmpeg-sources", ".h264");
    const auto sounds = Links(folder / "same.wav", folder / "ffmpeg-sources", ".wav");

    px::win::SelectDisplayBackend("headless");
    NET_Startup(0, 0, nullptr, 0);
    NET_SetClipCallback(&OnClipCallback);
    std::printf("content: %d files of %d s, record file %.1f MB each\n", kFiles, seconds,
                static_cast<double>(fs::file_size(folder / "same.h265")) / 1e6);
    std::vector<double> ours, staggered, together, toStaggered, toTogether;
    for (int r = 0; r < rounds; ++r) {
        ours.push_back(QuilletOnce(records, folder / "quillet-out"));
        staggered.push_back(FfmpegOnce(videos, sounds, folder / "ffmpeg-out", 1));
        together.push_back(FfmpegOnce(videos, sounds, folder / "ffmpeg-out", 0));
        if (ours.back() < 0 || staggered.back() < 0 || together.back() < 0) {
            std::fprintf(stderr, "a round failed\n");
            return 1;
        }
        toStaggered.push_back(ours.back() / staggered.back());
        toTogether.push_back(ours.back() / together.back());
        std::printf(
            "round %d: Quillet %.3f s, ffmpeg one a second %.3f s, six at once %.3f s; ratios %.2f, "
            "%.2f; load %.1f\n",
            r + 1, ours.back(), staggered.back(), together.back(), toStaggered.back(), toTogether.back(),
            Load());
    }
    std::printf("Quillet, six files:               %.3f s (%.1f MB)\n", Median(ours),
                static_cast<double>(FolderBytes(folder / "quillet-out")) / 1e6);
    std::printf("ffmpeg copy + PCM, one a second:  %.3f s (%.1f MB)\n", Median(staggered),
                static_cast<double>(FolderBytes(folder / "ffmpeg-out")) / 1e6);
    std::printf("ffmpeg copy + PCM, six at once:   %.3f s\n", Median(together));
    std::printf("ratio Quillet / ffmpeg one a second: %.2f (median of %d rounds)\n", Median(toStaggered),
                rounds);
    std::printf("ratio Quillet / ffmpeg six at once:  %.2f\n", Median(toTogether));
    fs::remove_all(folder / "quillet-out");
    fs::remove_all(folder / "ffmpeg-out");
    NET_SetClipCallback(nullptr);
    NET_Cleanup();
    return 0;
}
