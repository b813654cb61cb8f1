// The window layer as the window count grows, on the headless display:
//   layout  one layout pass over N sibling windows of one size with WS_CLIPSIBLINGS (every window
//           moved by one deferred batch, then the paints that follow), and one full repaint of
//           them all, for N = 50, 100, 200, 400; the time should grow linearly (400 / 50 near 8);
//   present what a video presenter costs under the window lock for the bottom tile of a
//           216-tile wall against the top tile (the look at the tree, then the copy), and how
//           long a layout pass holds the lock that presenters share;
//   region  a region cut out of a 60 x 60 square pixel by pixel (3600 RGN_DIFF), as programs
//           make shaped buttons from bitmaps, against pixman's regions doing the same.
// Prints times and ratios. Build with the release preset.

#include <pixman.h>
#include <time.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "video_presenter.h"
#include "win_display.h"
#include "winuser.h"

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Thread CPU time, so that other processes on the machine count less.
double CpuMs() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

// The median of `runs` timings of `body` in milliseconds of the thread's CPU.
double MedianMs(int runs, const std::function<void()>& body) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const double start = CpuMs();
        body();
        times.push_back(CpuMs() - start);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void Pump() {
    MSG msg;
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
}

LRESULT TileProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg != WM_PAINT) return DefWindowProc(hwnd, msg, wParam, lParam);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT r;
    GetClientRect(hwnd, &r);
    HBRUSH brush = CreateSolidBrush(RGB(40, (GetDlgCtrlID(hwnd) * 37) & 0xFF, 120));
    FillRect(dc, &r, brush);
    DeleteObject(brush);
    EndPaint(hwnd, &ps);
    return 0;
}

void RegisterClasses() {
    WNDCLASS wc;
    wc.lpfnWndProc = TileProc;
    wc.lpszClassName = L"BenchTile";
    wc.hbrBackground = static_cast<HBRUSH>(COLOR_BTNFACE + 1);
    RegisterClass(&wc);
}

struct Wall {
    HWND top = 0;
    std::vector<HWND> tiles;
    int columns = 0;
    int tileWidth = 0;
    int tileHeight = 0;
};

// `count` sibling tiles with WS_CLIPSIBLINGS in a grid, `columns` wide.
Wall MakeWall(int count, int columns, int tileWidth, int tileHeight, LPCWSTR tileClass) {
    Wall w;
    w.columns = columns;
    w.tileWidth = tileWidth;
    w.tileHeight = tileHeight;
    w.top =
        CreateWindowEx(0, L"BenchTile", L"wall", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0,
                       columns * tileWidth, (count + columns - 1) / columns * tileHeight, 0, 0, 0, nullptr);
    for (int i = 0; i < count; ++i)
        w.tiles.push_back(CreateWindowEx(0, tileClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS,
                                         i % columns * tileWidth, i / columns * tileHeight, tileWidth,
                                         tileHeight, w.top, static_cast<HMENU>(i + 1), 0, nullptr));
    Pump();
    return w;
}

// Every tile moves `shift` cells on, in one deferred batch.
void LayOut(const Wall& w, int shift) {
    const int count = static_cast<int>(w.tiles.size());
    HDWP batch = BeginDeferWindowPos(count);
    for (int i = 0; i < count; ++i) {
        const int cell = (i + shift) % count;
        batch = DeferWindowPos(batch, w.tiles[static_cast<size_t>(i)], 0, cell % w.columns * w.tileWidth,
                               cell / w.columns * w.tileHeight, w.tileWidth, w.tileHeight,
                               SWP_NOZORDER | SWP_NOACTIVATE);
    }
    EndDeferWindowPos(batch);
}

void LayoutPart() {
    std::printf("layout: sibling windows of 80x45 with WS_CLIPSIBLINGS (median of 15, CPU time)\n");
    std::printf("  %6s %16s %16s %16s %16s\n", "N", "create ms", "batch ms", "layout ms", "repaint ms");
    std::printf("  %6s %16s %16s %16s %16s\n", "", "(and paint)", "(moves, expose)", "(and its paints)",
                "(all of them)");
    std::vector<std::array<double, 4>> rows;
    for (int n : {50, 100, 200, 400}) {
        const double created = CpuMs();
        Wall w = MakeWall(n, n <= 100 ? 10 : 20, 80, 45, L"BenchTile");
        const double create = CpuMs() - created;
        int shift = 0;
        const double batch = MedianMs(15, [&] { LayOut(w, ++shift); });
        Pump();
        const double layout = MedianMs(15, [&] {
            LayOut(w, ++shift);
            Pump();
        });
        const double repaint = MedianMs(15, [&] {
            RedrawWindow(w.top, nullptr, 0, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        });
        std::printf("  %6d %16.3f %16.3f %16.3f %16.3f\n", n, create, batch, layout, repaint);
        rows.push_back({create, batch, layout, repaint});
        DestroyWindow(w.top);
    }
    std::printf("  ratio 400 / 50: create %.2f, batch %.2f, layout %.2f, repaint %.2f (linear: 8)\n",
                rows[3][0] / rows[0][0], rows[3][1] / rows[0][1], rows[3][2] / rows[0][2],
                rows[3][3] / rows[0][3]);
}

void PresentPart() {
    // 18 x 12 tiles of 128 x 72: the first is on top of the z-order, the last at the bottom.
    Wall w = MakeWall(216, 18, 128, 72, px::media::VideoWindowClass());
    HBITMAP picture = CreateBitmap(128, 72, 1, 32, nullptr);
    const HWND topTile = w.tiles.front(), bottomTile = w.tiles.back();
    constexpr int kCalls = 20000;
    auto perCallUs = [&](HWND tile, bool copy) {
        px::win::GetPresentTarget(tile);  // the region is computed once after a change
        const auto start = Clock::now();
        for (int i = 0; i < kCalls; ++i) {
            if (copy)
                px::win::CopyBitmapToClient(tile, picture);
            else
                px::win::GetPresentTarget(tile);
        }
        return MsSince(start) * 1000.0 / kCalls;
    };
    const double lookTop = perCallUs(topTile, false), lookBottom = perCallUs(bottomTile, false);
    const double copyTop = perCallUs(topTile, true), copyBottom = perCallUs(bottomTile, true);
    // A presenter of the bottom tile on its own thread while the window's thread lays the wall
    // out again and again: how long a present takes when it meets the layout passes.
    std::atomic<bool> stop{false};
    std::vector<double> latencies;
    std::thread presenter([&] {
        while (!stop) {
            const auto start = Clock::now();
            px::win::GetPresentTarget(bottomTile);
            px::win::CopyBitmapToClient(bottomTile, picture);
            latencies.push_back(MsSince(start) * 1000.0);
        }
    });
    int shift = 0;
    const double pass = MedianMs(30, [&] {
        LayOut(w, ++shift);
        Pump();
    });
    stop = true;
    presenter.join();
    std::sort(latencies.begin(), latencies.end());
    auto at = [&](double q) {
        return latencies[static_cast<size_t>(q * static_cast<double>(latencies.size() - 1))];
    };
    std::printf("present: 216-tile wall (128x72 tiles), bottom tile against top tile\n");
    std::printf("  look at the tree (GetPresentTarget): top %.3f us, bottom %.3f us, ratio %.2f\n", lookTop,
                lookBottom, lookBottom / lookTop);
    std::printf("  copy into the window (CopyBitmapToClient): top %.3f us, bottom %.3f us, ratio %.2f\n",
                copyTop, copyBottom, copyBottom / copyTop);
    std::printf(
        "  layout passes of the wall (%.3f ms each, painting included) meanwhile on the window's thread:\n",
        pass);
    std::printf(
        "    present of the bottom tile from another thread: median %.1f us, 99%% %.1f us, max %.1f us "
        "(%zu)\n",
        at(0.5), at(0.99), latencies.back(), latencies.size());
    DeleteObject(picture);
    DestroyWindow(w.top);
}

// A 60 x 60 mask with a ring of kept pixels and a scatter of holes.
bool Kept(int x, int y) {
    const int dx = 2 * x - 59, dy = 2 * y - 59;
    const int d = dx * dx + dy * dy;
    return d <= 59 * 59 && d >= 16 * 16 && (x * 7 + y * 13) % 11 != 0;
}

void RegionPart() {
    constexpr int kRuns = 50;
    const double ours = MedianMs(kRuns, [] {
        HRGN region = CreateRectRgn(0, 0, 60, 60);
        HRGN pixel = CreateRectRgn(0, 0, 1, 1);
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 60; ++x) {
                if (Kept(x, y)) continue;
                SetRectRgn(pixel, x, y, x + 1, y + 1);
                CombineRgn(region, region, pixel, RGN_DIFF);
            }
        DeleteObject(pixel);
        DeleteObject(region);
    });
    const double pixman = MedianMs(kRuns, [] {
        pixman_region32_t region, pixel;
        pixman_region32_init_rect(&region, 0, 0, 60, 60);
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 60; ++x) {
                if (Kept(x, y)) continue;
                pixman_region32_init_rect(&pixel, x, y, 1, 1);
                pixman_region32_subtract(&region, &region, &pixel);
                pixman_region32_fini(&pixel);
            }
        pixman_region32_fini(&region);
    });
    std::printf("region: 60x60 cut pixel by pixel (RGN_DIFF per removed pixel, median of %d)\n", kRuns);
    std::printf("  CombineRgn %.3f ms, pixman %.3f ms, ratio %.2f\n", ours, pixman, ours / pixman);
}

}  // namespace

int main(int argc, char** argv) {
    px::win::SelectDisplayBackend("headless");
    RegisterClasses();
    const std::string part = argc > 1 ? argv[1] : "all";
    if (part == "all" || part == "layout") LayoutPart();
    if (part == "all" || part == "present") PresentPart();
    if (part == "all" || part == "region") RegionPart();
    return 0;
}
