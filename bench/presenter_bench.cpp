// Video presenters against bare libswscale: 36 presenters draw 640x360 pictures into the 36
// tiles (320x180) of a 1920x1080 window, 25 pictures a second each, from 36 display threads;
// then the same threads convert the same pictures to the same size with libswscale alone, with
// the filter the presenter picks for that size. The ratio of CPU time per picture is the
// presenter's own cost (picture copy, the look at the window tree, presenting; with --overlay the
// back surface, the overlay and the clipped copy into the window, without it the picture goes
// straight into the window's backbuffer) on top of the scaling it cannot avoid. The two sides
// alternate for three rounds (more with --rounds), and the ratio is the median of the rounds'
// ratios, so a change of load on a shared machine hits both sides alike.
//
//   presenter_bench [seconds=4] [--rounds N] [--sdl] [--overlay]
//     --sdl      show the window through the sdl display backend (default: headless)
//     --overlay  draw a "REC" mark with GDI on every picture, as the live view does
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

extern "C" {
#include <libswscale/swscale.h>
}

#include "scaler.h"
#include "video_presenter.h"
#include "win_display.h"
#include "wingdi.h"
#include "winuser.h"

namespace {

constexpr int kColumns = 6;
constexpr int kRows = 6;
constexpr int kWallWidth = 1920;
constexpr int kWallHeight = 1080;
constexpr int kTileWidth = kWallWidth / kColumns;
constexpr int kTileHeight = kWallHeight / kRows;
constexpr int kPictureWidth = 640;
constexpr int kPictureHeight = 360;
constexpr int kRate = 25;
constexpr int kDistinctPictures = 25;

struct Picture {
    std::vector<uint8_t> y, u, v;
    px::media::YuvPicture Planes() const {
        return {y.data(),      u.data(),       v.data(), kPictureWidth, kPictureWidth / 2,
                kPictureWidth, kPictureHeight, false,    nullptr};
    }
};

// Moving diagonal bands with a slow colour drift: every picture differs everywhere.
std::vector<Picture> MakePictures() {
    std::vector<Picture> pictures(kDistinctPictures);
    for (int n = 0; n < kDistinctPictures; ++n) {
        Picture& p = pictures[n];
        p.y.resize(kPictureWidth * kPictureHeight);
        p.u.resize(kPictureWidth * kPictureHeight / 4);
        p.v.resize(p.u.size());
        for (int row = 0; row < kPictureHeight; ++row)
            for (int column = 0; column < kPictureWidth; ++column)
                p.y[row * kPictureWidth + column] = static_cast<uint8_t>(16 + (column + row + 9 * n) % 220);
        for (int row = 0; row < kPictureHeight / 2; ++row)
            for (int column = 0; column < kPictureWidth / 2; ++column) {
                p.u[row * kPictureWidth / 2 + column] = static_cast<uint8_t>(64 + (column + 5 * n) % 128);
                p.v[row * kPictureWidth / 2 + column] = static_cast<uint8_t>(64 + (row + 3 * n) % 128);
            }
    }
    return pictures;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Runs `body(thread, picture)` for every picture of every thread at 25 pictures a second each,
// after `body(thread, -1)` has set each thread up; returns the process's CPU seconds spent on
// the pictures, and counts late pictures.
template <typename Body>
double RunPaced(int seconds, int& late, Body body) {
    const int pictures = seconds * kRate;
    std::atomic<int> lateCount{0};
    for (int t = 0; t < kColumns * kRows; ++t) body(t, -1);
    const double before = CpuSeconds();
    const auto start = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
    std::vector<std::thread> threads;
    for (int t = 0; t < kColumns * kRows; ++t)
        threads.emplace_back([&, t] {
            const auto offset = std::chrono::microseconds(t * 1000000 / kRate / (kColumns * kRows));
            for (int n = 0; n < pictures; ++n) {
                const auto due = start + offset + std::chrono::microseconds(n * 1000000 / kRate);
                if (std::chrono::steady_clock::now() > due + std::chrono::milliseconds(40)) ++lateCount;
                std::this_thread::sleep_until(due);
                body(t, n);
            }
        });
    for (auto& thread : threads) thread.join();
    late = lateCount;
    return CpuSeconds() - before;
}

}  // namespace

int main(int argc, char** argv) {
    int seconds = 4, rounds = 3;
    bool sdl = false, overlay = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc)
            rounds = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--sdl") == 0)
            sdl = true;
        else if (std::strcmp(argv[i], "--overlay") == 0)
            overlay = true;
        else
            seconds = std::max(1, std::atoi(argv[i]));
    }
    if (!px::win::SelectDisplayBackend(sdl ? "sdl" : "headless")) {
        std::fprintf(stderr, "presenter_bench: the %s display backend cannot start\n",
                     sdl ? "sdl" : "headless");
        return 1;
    }
    WNDCLASS wallClass;
    wallClass.lpfnWndProc = DefWindowProc;
    wallClass.lpszClassName = L"BenchWall";
    wallClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    RegisterClass(&wallClass);
    const HWND wall = CreateWindowEx(0, L"BenchWall", L"presenter_bench", WS_POPUP | WS_CLIPCHILDREN, 0, 0,
                                     kWallWidth, kWallHeight, 0, 0, 0, nullptr);
    std::vector<HWND> tiles;
    for (int t = 0; t < kColumns * kRows; ++t)
        tiles.push_back(CreateWindowEx(0, px::media::VideoWindowClass(), L"",
                                       WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, (t % kColumns) * kTileWidth,
                                       (t / kColumns) * kTileHeight, kTileWidth, kTileHeight, wall, 0, 0,
                                       nullptr));
    ShowWindow(wall, SW_SHOW);
    MSG msg;
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) DispatchMessage(&msg);

    const std::vector<Picture> pictures = MakePictures();
    const int total = seconds * kRate * kColumns * kRows;
    const HFONT font = CreateFont(20, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, L"Arial");
    std::atomic<int> failed{0};

    // One round of the presenters; CPU us per picture.
    const auto presenterRound = [&](int& late) {
        std::vector<std::unique_ptr<px::media::VideoPresenter>> presenters(tiles.size());
        const double cpu = RunPaced(seconds, late, [&](int t, int n) {
            auto& presenter = presenters[t];
            if (n < 0) {
                presenter = std::make_unique<px::media::VideoPresenter>();
                presenter->Create(tiles[t], kPictureWidth, kPictureHeight, true);
                if (overlay)
                    presenter->SetOverlay([font](HDC dc) {
                        const HGDIOBJ old = SelectObject(dc, font);
                        SetBkMode(dc, TRANSPARENT);
                        SetTextColor(dc, RGB(255, 0, 0));
                        TextOut(dc, kTileWidth - 35, 0, L"REC", 3);
                        SelectObject(dc, old);
                    });
                return;
            }
            presenter->CopyPicture(pictures[n % kDistinctPictures].Planes(), false);
            if (presenter->Present() != px::media::PresentResult::kPresented) ++failed;
        });
        return cpu / total * 1e6;
    };
    // One round of bare libswscale with the presenter's own filter for these sizes.
    const int filter = px::media::Scaler::FlagsFor(kPictureWidth, kPictureHeight, kTileWidth, kTileHeight);
    const auto bareRound = [&](int& late) {
        std::vector<SwsContext*> contexts(tiles.size(), nullptr);
        std::vector<std::vector<uint32_t>> targets(tiles.size());
        const double cpu = RunPaced(seconds, late, [&](int t, int n) {
            if (n < 0) {
                targets[t].resize(kTileWidth * kTileHeight);
                contexts[t] = sws_getContext(kPictureWidth, kPictureHeight, AV_PIX_FMT_YUV420P, kTileWidth,
                                             kTileHeight, AV_PIX_FMT_BGR0, filter, nullptr, nullptr, nullptr);
                return;
            }
            const px::media::YuvPicture p = pictures[n % kDistinctPictures].Planes();
            const uint8_t* const planes[] = {p.y, p.u, p.v};
            const int strides[] = {p.lumaStride, p.chromaStride, p.chromaStride};
            uint8_t* const target[] = {reinterpret_cast<uint8_t*>(targets[t].data())};
            const int targetStride[] = {kTileWidth * 4};
            sws_scale(contexts[t], planes, strides, 0, kPictureHeight, target, targetStride);
        });
        for (SwsContext* context : contexts) sws_freeContext(context);
        return cpu / total * 1e6;
    };

    std::printf(
        "presenter_bench: %d presenters, %dx%d pictures into %dx%d tiles, %d per second each, %d s, "
        "%d rounds%s (%s; reference filter %s)\n",
        kColumns * kRows, kPictureWidth, kPictureHeight, kTileWidth, kTileHeight, kRate, seconds, rounds,
        overlay ? ", REC overlay" : "", sdl ? "sdl" : "headless",
        filter == SWS_FAST_BILINEAR ? "fast bilinear"
        : filter == SWS_BILINEAR    ? "bilinear"
                                    : "other");
    std::vector<double> presenterPer, barePer, ratios;
    for (int round = 0; round < rounds; ++round) {
        int presenterLate = 0, bareLate = 0;
        presenterPer.push_back(presenterRound(presenterLate));
        barePer.push_back(bareRound(bareLate));
        ratios.push_back(presenterPer.back() / barePer.back());
        double load[1] = {0};
        getloadavg(load, 1);
        std::printf(
            "  round %d: presenters %7.1f us (%d late), bare swscale %7.1f us (%d late), ratio %.2f, "
            "load %.1f\n",
            round + 1, presenterPer.back(), presenterLate, barePer.back(), bareLate, ratios.back(), load[0]);
    }
    DeleteObject(font);
    DestroyWindow(wall);

    std::printf("  presenters    %8.1f us CPU per picture, median (%d pictures a round, %d not presented)\n",
                Median(presenterPer), total, failed.load());
    std::printf("  bare swscale  %8.1f us CPU per picture, median\n", Median(barePer));
    std::printf("  ratio presenter / swscale: %.2f (median of the rounds)\n", Median(ratios));
    return failed == 0 ? 0 : 1;
}
