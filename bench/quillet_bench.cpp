// Quillet's job list: six record files of 1080p H.264 with G.711 sound converted at once by the
// tool's dialog (on the real clock, so its one start a second is part of the time), against six
// FFmpeg runs in parallel muxing the same content (raw H.264 and an A-law WAV) into AVI files
// with the pictures copied and the sound decoded to 16-bit PCM.
//
//   quillet_bench [--seconds N] [--rounds R] [--folder DIR]
//   (default 600 s of 25 fps video, 1 round, in the system's temp folder)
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
#include "status_text.h"
#include "win_display.h"

namespace fs = std::filesystem;

namespace {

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

double FfmpegOnce(const std::vector<fs::path>& videos, const std::vector<fs::path>& sounds,
                  const fs::path& output) {
    fs::remove_all(output);
    fs::create_directories(output);
    std::string command;
    for (int i = 0; i < kFiles; ++i) {
        const auto index = static_cast<size_t>(i);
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
    const ClipContentOptions options = ParseClipContentOptions(argc, argv, 1);
    const int seconds = options.seconds, rounds = options.rounds;
    const fs::path& folder = options.folder;
    if (!Generate(folder, seconds, fs::canonical("/proc/self/exe"))) return 1;
    const auto records = Links(folder / "same.h265", folder / "quillet-sources", ".h265");
    const auto videos = Links(folder / "same.h264", folder / "ffmpeg-sources", ".h264");
    const auto sounds = Links(folder / "same.wav", folder / "ffmpeg-sources", ".wav");

    px::win::SelectDisplayBackend("headless");
    NET_Startup(0, 0, nullptr, 0);
    NET_SetClipCallback(&OnClipCallback);
    double best = 1e30, bestFfmpeg = 1e30;
    for (int r = 0; r < rounds; ++r) {  // alternating, best of each
        const double ours = QuilletOnce(records, folder / "quillet-out");
        const double theirs = FfmpegOnce(videos, sounds, folder / "ffmpeg-out");
        if (ours < 0 || theirs < 0) {
            std::fprintf(stderr, "a round failed\n");
            return 1;
        }
        best = std::min(best, ours);
        bestFfmpeg = std::min(bestFfmpeg, theirs);
    }
    std::printf("content: %d files of %d s, record file %.1f MB each\n", kFiles, seconds,
                static_cast<double>(fs::file_size(folder / "same.h265")) / 1e6);
    std::printf("Quillet, six at once:       %.3f s (%.1f MB)\n", best,
                static_cast<double>(FolderBytes(folder / "quillet-out")) / 1e6);
    std::printf("six ffmpeg copy + PCM runs: %.3f s (%.1f MB)\n", bestFfmpeg,
                static_cast<double>(FolderBytes(folder / "ffmpeg-out")) / 1e6);
    std::printf("ratio (Quillet / ffmpeg): %.2f\n", best / bestFfmpeg);
    fs::remove_all(folder / "quillet-out");
    fs::remove_all(folder / "ffmpeg-out");
    NET_SetClipCallback(nullptr);
    NET_Cleanup();
    return 0;
}
