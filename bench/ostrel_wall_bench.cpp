// Ostrel's wall of 36 tiles against pallox-cli's: 36 camsim cameras (640 x 360, 15 fps) behind
// p2pd on loopback, in Ostrel's store and online in its tree, shown by Ostrel itself, run
// in-process as main() runs it and logged in, after its layout command for 36 tiles and the open-all
// of its tab strip, and by `pallox-cli wall 36` on the same cameras. Both run on the sdl backend
// (under Xvfb), view the sub streams (320 x 180) and draw into tiles of one size: Ostrel's frame
// is sized so that its tiles' pictures take pallox-cli's tile size. The figure is the CPU per
// shown picture in steady state: each program's CPU time (/proc, every thread) over the measured
// span after a warm-up, divided by the pictures the cameras sent meanwhile; Ostrel's presentations
// are counted too (the presenters' observer) and must reach every sent picture. Rounds alternate
// which program goes first; printed are each round, the medians, their ratio (target: Ostrel at
// most 1.10 times pallox-cli) and the load average beside each round.
//
//   [WALL_SECONDS=S] [WALL_WARM_UP=S] [WALL_ROUNDS=N] ostrel_wall_bench
//   (from build/release/bin under xvfb-run with a 1920x1200 screen, pinned like the other live
//   benchmarks: taskset -c 2,3 xvfb-run -a -s "-screen 0 1920x1200x24" ./ostrel_wall_bench;
//   S seconds measured, default 20, after 10; 3 rounds)
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "camera_store.h"
#include "core/device_kinds.h"
#include "gdiplus.h"
#include "gui_tab_wnd.h"
#include "haldor_app.h"
#include "main_frame.h"
#include "ostrel_resource.h"
#include "process_cpu.h"
#include "px_base_testing/temp_tree.h"
#include "px_mfc_testing/program_harness.h"
#include "px_ui_testing/dialog_driver.h"
#include "px_ui_testing/pixel_checks.h"
#include "px_ui_testing/pump.h"
#include "round_stats.h"
#include "suite_common_testing/program_folder.h"
#include "support/child_process.h"
#include "video_pane.h"
#include "video_presenter.h"
#include "win_display.h"

namespace fs = std::filesystem;
using camsim::testing::ChildProcess;
using px::ui_testing::RunMessagesUntil;

namespace {

constexpr int kCameras = 36;
constexpr int kFps = 15;
constexpr int kColumns = 6;                    // both walls: 6 x 6
const char kFirstUid[] = "CAMS-000001-SIMUL";  // the store's first camera (camera_store.h)

struct Span {
    int warmUp = 10;
    int seconds = 20;
};

// What one program did over the measured span.
struct Measure {
    bench::SpanCpu cpu;  // the process's, and its UI thread's
    uint64_t shown = 0;  // presentations counted (Ostrel only)
    SIZE tile{};         // the tiles' picture size
    bool ok() const { return cpu.process > 0; }
};

// Pictures presented in this process, and into how many windows.
class PresentCount {
public:
    PresentCount() {
        px::media::SetPresentObserver([this](HWND window, const px::media::YuvPicture&) {
            ++total_;
            if (allShowing_) return;
            std::lock_guard guard(lock_);
            windows_.insert(window);
        });
    }
    ~PresentCount() { px::media::SetPresentObserver({}); }
    PresentCount(const PresentCount&) = delete;
    PresentCount& operator=(const PresentCount&) = delete;

    uint64_t Total() const { return total_; }
    // Whether every one of `windows` showed a picture; from then on the windows are not followed.
    bool AllShowing(const std::vector<HWND>& windows) {
        std::lock_guard guard(lock_);
        allShowing_ =
            std::all_of(windows.begin(), windows.end(), [&](HWND w) { return windows_.count(w) > 0; });
        return allShowing_;
    }

private:
    std::atomic<uint64_t> total_{0};
    std::atomic<bool> allShowing_{false};
    std::mutex lock_;
    std::set<HWND> windows_;
};

SIZE ClientSize(CWnd& window) {
    CRect area;
    window.GetClientRect(&area);
    return SIZE{area.Width(), area.Height()};
}

// Ostrel started as main() starts it; in its frame the cameras come online, the layout of 36
// and the open-all run through the frame's own commands, and once every tile shows pictures a
// worker measures the span while the program's own message loop runs; the worker then asks the
// program to exit.
class WallApp : public C_HaldorApp {
public:
    WallApp(Span span, SIZE tile) : span_(span), wantedTile_(tile) {}

    BOOL InitInstance() override {
        if (!C_HaldorApp::InitInstance()) {
            failure = "the start-up failed";
            return FALSE;
        }
        auto& frame = *static_cast<CMainFrame*>(m_pMainWnd);
        if (!ShowWall(frame)) {
            frame.SendMessage(WM_EXIT_NO_CONFIRM);
            MSG quit;
            while (::PeekMessage(&quit, 0, WM_QUIT, WM_QUIT, PM_REMOVE)) {}
            return FALSE;
        }
        const HWND window = frame.m_hWnd;
        measurer_ = std::thread([this, window] {
            std::this_thread::sleep_for(std::chrono::seconds(span_.warmUp));
            const double before = bench::CpuSeconds(::getpid()),
                         uiBefore = bench::MainThreadCpuSeconds(::getpid());
            const uint64_t shownBefore = presents_.Total();
            std::this_thread::sleep_for(std::chrono::seconds(span_.seconds));
            measure.cpu = {bench::CpuSeconds(::getpid()) - before,
                           bench::MainThreadCpuSeconds(::getpid()) - uiBefore};
            measure.shown = presents_.Total() - shownBefore;
            ::PostMessage(window, WM_EXIT_NO_CONFIRM, 0, 0);
        });
        return TRUE;  // the program's own loop runs until the exit
    }

    int ExitInstance() override {
        if (measurer_.joinable()) measurer_.join();
        return C_HaldorApp::ExitInstance();
    }

    Measure measure;
    std::string failure;

private:
    bool ShowWall(CMainFrame& frame) {
        if (!RunMessagesUntil(
                [&] {
                    for (const auto& [id, device] : frame.Devices())
                        if (device->GetConnectState() != kOnline) return false;
                    return frame.Devices().size() == size_t(kCameras);
                },
                120000))
            return Fail("the stored cameras did not all come online");
        frame.SendMessage(WM_COMMAND, ID_MAIN_LAYOUT_36);
        CVideoPane& pane = *frame.PaneManager().Pane(0);
        SizeTiles(frame, pane);
        frame.SendMessage(WM_TAB_OPENALL);
        std::vector<HWND> pictures;
        for (int position = 0; position < kCameras; ++position)
            pictures.push_back(pane.Tile(pane.Wall().TileAt(position)).Picture().m_hWnd);
        if (!RunMessagesUntil([&] { return presents_.AllShowing(pictures); }, 60000))
            return Fail("open-all did not bring pictures into every tile");
        // Live pictures, not a plain fill, in every tile.
        RunMessagesUntil([] { return false; }, 1000);
        for (const HWND picture : pictures) {
            const auto pixels = px::ui_testing::WindowPixels(picture);
            if (pixels.empty() || pixels.Count(pixels.At(pixels.width / 2, pixels.height / 2)) >=
                                      pixels.width * pixels.height / 2)
                return Fail("a tile shows no picture");
        }
        return true;
    }

    // The frame's size that gives the tiles' pictures the wanted size (the tiles take what the
    // frame gives less its bars, so a few steps settle it).
    void SizeTiles(CMainFrame& frame, CVideoPane& pane) {
        frame.ShowWindow(SW_RESTORE);
        CWnd& picture = pane.Tile(pane.Wall().TileAt(0)).Picture();
        for (int step = 0; step < 4; ++step) {
            const SIZE now = ClientSize(picture);
            if (std::abs(now.cx - wantedTile_.cx) <= 1 && std::abs(now.cy - wantedTile_.cy) <= 1) break;
            CRect outer;
            frame.GetWindowRect(&outer);
            frame.SetWindowPos(nullptr, 0, 0, outer.Width() + kColumns * (wantedTile_.cx - now.cx),
                               outer.Height() + kColumns * (wantedTile_.cy - now.cy),
                               SWP_NOZORDER | SWP_NOACTIVATE);
            RunMessagesUntil([] { return false; }, 200);  // the layout follows
        }
        measure.tile = ClientSize(picture);
    }

    bool Fail(const char* what) {
        failure = what;
        return false;
    }

    const Span span_;
    const SIZE wantedTile_;
    PresentCount presents_;
    std::thread measurer_;
};

// One Ostrel run on a program folder of its own (a run leaves its display state behind, which
// the next start would restore), with the 36 cameras in its store.
Measure RunOstrel(Span span, SIZE tile) {
    client::test::ProgramFolder folder;
    const std::string name = "ostrel-" + folder.Path().parent_path().filename().string();
    folder.Write("Data/config.ini", "[STRING]\nClient=" + name + "\n[Client]\nwindow text=" + name + "\n");
    fs::copy(fs::path(std::getenv("PX_PROGRAM_DIR")) / "skin", folder.Path() / "skin",
             fs::copy_options::recursive);
    if (!bench::WriteCameraStore(kCameras)) {
        std::fprintf(stderr, "ostrel_wall_bench: cannot write the camera store\n");
        return {};
    }
    px::ui_testing::DialogDriver driver;
    driver.OnDialogShown(IDD_LOGIN, [](px::ui_testing::DialogActions& d) {
        d.SetText(IDC_LOGIN_USER, L"admin");
        d.SetText(IDC_LOGIN_PASSWORD, L"vorlk");
        d.Click(IDOK);
    });
    WallApp app(span, tile);
    px::mfc::test::RunProgram(app);
    if (!app.failure.empty()) std::fprintf(stderr, "ostrel_wall_bench: Ostrel: %s\n", app.failure.c_str());
    return app.measure;
}

// `pallox-cli wall 36` until every tile shows pictures (its "window X Y W H" line), then the
// span; the tile size follows from the wall's area.
Measure RunPalloxCli(Span span) {
    ChildProcess cli("pallox-cli", {"wall", std::to_string(kCameras), "--first", kFirstUid});
    Measure measure;
    while (const auto line = cli.ReadLine(120000)) {
        int x = 0, y = 0, width = 0, height = 0;
        if (std::sscanf(line->c_str(), "window %d %d %d %d", &x, &y, &width, &height) != 4) continue;
        // pallox-cli's grid: a 1 px gap on each side of a tile.
        measure.tile = SIZE{width / kColumns - 2, height / kColumns - 2};
        measure.cpu = bench::ChildCpuAfterWarmUp(cli, span.warmUp, span.seconds);
        break;
    }
    if (!measure.ok()) std::fprintf(stderr, "ostrel_wall_bench: pallox-cli wall showed no pictures\n");
    return measure;
}

// A setting from the environment: Ostrel runs in this process and takes the process's command
// line as its own, so the benchmark has none.
int Setting(const char* name, int fallback) {
    const char* text = std::getenv(name);
    return text && std::atoi(text) > 0 ? std::atoi(text) : fallback;
}

}  // namespace

int main() {
    Span span;
    span.seconds = Setting("WALL_SECONDS", span.seconds);
    span.warmUp = Setting("WALL_WARM_UP", span.warmUp);
    const int rounds = Setting("WALL_ROUNDS", 3);
    if (!std::getenv("DISPLAY") || !px::win::SelectDisplayBackend("sdl")) {
        std::fprintf(stderr, "ostrel_wall_bench: needs a display (run under xvfb-run)\n");
        return 2;
    }
    char self[4096] = {};
    if (::readlink("/proc/self/exe", self, sizeof self - 1) > 0)
        ::setenv("PX_PROGRAM_DIR", fs::path(self).parent_path().c_str(), 0);
    px::test::TempTree user;  // the program's desktop files away from the user's
    px::test::ScopedEnv config("XDG_CONFIG_HOME", (user / "config").string());
    px::test::ScopedEnv data("XDG_DATA_HOME", (user / "data").string());
    ::setenv("PX_AUDIO", "null", 1);

    ChildProcess p2pd("p2pd", {"--port", "0", "-q"});
    const auto service = p2pd.ReadLine(10000);
    if (!service || service->find(" init ") == std::string::npos) return 1;
    const std::string init = service->substr(service->find(" init ") + 6);
    ::setenv("PX_P2P_INIT_STRING", init.c_str(), 1);
    ChildProcess camsim("camsim", {"--p2pd", init, "--did", kFirstUid, "--count", std::to_string(kCameras),
                                   "--size", "640x360", "--fps", std::to_string(kFps), "--audio", "none"});
    const auto ready = camsim.ReadLine(300000);
    if (!ready || ready->find("ready") == std::string::npos) return 1;

    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    Gdiplus::GdiplusStartup(&token, &input, nullptr);
    const double sent = double(kCameras) * kFps * span.seconds;
    std::printf("wall of %d cameras (640x360 sub 320x180, %d fps), sdl backend, %d s after %d s of warm-up\n",
                kCameras, kFps, span.seconds, span.warmUp);
    std::printf("  %-6s %-10s %10s %8s %10s %14s %12s %6s\n", "round", "program", "tile", "CPU s",
                "UI thread", "ms per picture", "shown/sent", "load");
    std::vector<double> ostrel, cli;
    SIZE tile{};
    bool ok = true;
    for (int round = 0; round < rounds && ok; ++round) {
        // Alternating order; the first pallox-cli run gives the tile size.
        for (int turn = 0; turn < 2 && ok; ++turn) {
            const bool ostrelTurn = (turn == 1) != (round % 2 == 1);
            const Measure m = ostrelTurn ? RunOstrel(span, tile) : RunPalloxCli(span);
            ok = m.ok() && (!ostrelTurn || double(m.shown) >= 0.98 * sent);
            if (!ostrelTurn && tile.cx == 0) tile = m.tile;
            const double perPicture = m.cpu.process * 1000 / sent;
            (ostrelTurn ? ostrel : cli).push_back(perPicture);
            char size[32], shown[32] = "-";
            std::snprintf(size, sizeof size, "%ldx%ld", long(m.tile.cx), long(m.tile.cy));
            if (ostrelTurn) std::snprintf(shown, sizeof shown, "%.3f", double(m.shown) / sent);
            std::printf("  %-6d %-10s %10s %8.2f %9.1f%% %14.4f %12s %6.1f\n", round + 1,
                        ostrelTurn ? "Ostrel" : "pallox-cli", size, m.cpu.process,
                        100 * m.cpu.mainThread / m.cpu.process, perPicture, shown, bench::Load());
            std::fflush(stdout);
        }
    }
    Gdiplus::GdiplusShutdown(token);
    if (!ok || ostrel.size() != cli.size()) {
        std::printf("a run failed, or Ostrel lost pictures\n");
        return 1;
    }
    const double ratio = bench::Median(ostrel) / bench::Median(cli);
    std::printf(
        "median CPU per picture: Ostrel %.4f ms, pallox-cli wall %.4f ms; ratio %.2f (target <= 1.10) %s\n",
        bench::Median(ostrel), bench::Median(cli), ratio, ratio <= 1.10 ? "ok" : "OVER");
    return ratio <= 1.10 ? 0 : 1;
}
