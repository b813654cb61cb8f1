// view and wall: live pictures of cameras in a window of the platform's window layer, one tile
// per camera (live_wall.h), until the window is closed or Ctrl-C. With --frames the run ends once
// every tile showed that many pictures, optionally saving the wall as a PNG (tests, headless);
// it fails at once when a camera refuses its stream, and when a tile that still needs pictures
// got none for 30 s.
//
// Printed: the clients' state events, and "window X Y W H" (the pictures' area on the screen)
// once every tile shows pictures, after a single view was fitted to its picture's size.
#include "cli.h"
#include "interrupt.h"
#include "live_client.h"
#include "live_wall.h"
#include "pool_messages.h"

#include "Pallox.h"
#include "camsim/did.h"
#include "win_display.h"
#include "winuser.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace cli {
namespace {

constexpr DWORD kFrameStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
constexpr int kMaxTiles = 64;
// Layouts up to this many tiles view the main streams, larger ones the sub streams.
constexpr int kMainStreamTiles = 4;
// A run with --frames fails when a tile waits this long for its next picture.
constexpr auto kPictureWait = std::chrono::seconds(30);
constexpr UINT_PTR kPictureWaitTimer = 1;

struct WallRun {
    WallOptions wall;
    std::wstring title;
    int width = 0, height = 0;  // of the pictures' area until a single view fits it to its picture
    bool fitToPicture = false;
    int frames = 0;    // 0: until closed
    std::string save;  // PNG of the wall when --frames ends the run
};

// The top-level window around a wall: its frame, sizing, and the end of the run.
class WallWindow {
public:
    explicit WallWindow(WallRun run) : run_(std::move(run)) {}

    int Run() {
        static const bool registered = [] {
            WNDCLASS frame{};
            frame.lpfnWndProc = Proc;
            frame.lpszClassName = L"PalloxCliFrame";
            return RegisterClass(&frame) != 0;
        }();
        frame_ = registered
                     ? CreateWindowEx(0, L"PalloxCliFrame", run_.title.c_str(), kFrameStyle, CW_USEDEFAULT,
                                      CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, 0, 0, 0, nullptr)
                     : 0;
        if (!frame_) return Fail("no window");
        SetWindowLongPtr(frame_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        SizeClientArea(run_.width, run_.height);
        RECT client;
        GetClientRect(frame_, &client);
        counts_.assign(run_.wall.deviceIds.size(), 0);
        lastPicture_.assign(counts_.size(), std::chrono::steady_clock::now());
        states_.assign(counts_.size(), 1);
        linkFailures_.assign(counts_.size(), 0);
        wall_ = std::make_unique<LiveWall>(
            frame_, client, run_.wall,
            [this](size_t tile, int pictures, int width, int height) {
                OnPicture(tile, pictures, width, height);
            },
            [this](size_t tile, int state, uint32_t linkFailure) { OnState(tile, state, linkFailure); });
        if (wall_->Failed()) {
            wall_.reset();
            DestroyWindow(frame_);
            return 1;
        }
        ShowWindow(frame_, SW_SHOW);
        PostOnInterrupt(frame_, WM_CLOSE);
        if (run_.frames > 0) SetTimer(frame_, kPictureWaitTimer, 1000, nullptr);
        MSG msg;
        while (GetMessage(&msg, 0, 0, 0) > 0) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
        return status_;
    }

private:
    static LRESULT Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        auto* self = reinterpret_cast<WallWindow*>(GetWindowLongPtr(window, GWLP_USERDATA));
        switch (message) {
            case WM_SIZE:
                if (self && self->wall_) self->wall_->Move(RECT{0, 0, LOWORD(lParam), HIWORD(lParam)});
                return 0;
            case WM_TIMER:
                if (self && wParam == kPictureWaitTimer) self->CheckPictureWait();
                return 0;
            case WM_CLOSE:
                if (self) self->wall_.reset();  // the clients stop before their windows go
                DestroyWindow(window);
                return 0;
            case WM_DESTROY: PostQuitMessage(0); return 0;
            default: return DefWindowProc(window, message, wParam, lParam);
        }
    }

    void OnPicture(size_t tile, int pictures, int width, int height) {
        if (pictures == 1) ++showing_;
        counts_[tile] = pictures;
        lastPicture_[tile] = std::chrono::steady_clock::now();
        if (run_.fitToPicture && !fitted_) {
            fitted_ = true;
            SizeClientArea(width, height);  // the next picture comes at the new size
        } else if (!announced_ && showing_ == counts_.size()) {
            announced_ = true;
            AnnounceWindow();
        }
        if (run_.frames > 0 && !ending_ &&
            std::all_of(counts_.begin(), counts_.end(), [&](int count) { return count >= run_.frames; })) {
            ending_ = true;
            px::win::FlushDisplay();
            if (!run_.save.empty() && !px::win::SaveWindowPng(wall_->Window(), run_.save))
                status_ = Fail("cannot write " + run_.save);
            PostMessage(frame_, WM_CLOSE, 0, 0);
        }
    }

    // A bounded run ends at a refusal (the camera will not send pictures to this login), and, as
    // command does, at an attempt that failed for another reason than an unreachable camera: its
    // answers do not get better by waiting.
    void OnState(size_t tile, int state, uint32_t linkFailure) {
        states_[tile] = state;
        linkFailures_[tile] = linkFailure;
        if (run_.frames == 0) return;
        if (state == 6) {
            End(tile, "the camera refused the stream");
        } else if ((state == 4 || state == 5) && linkFailure != 0 &&
                   (linkFailure != NET_LINK_UNREACHABLE || state == 5)) {
            End(tile, std::string("the stream could not be opened: ") + LinkFailureText(linkFailure));
        } else if (state == 5) {
            End(tile, "the stream could not be opened");
        }
    }

    void CheckPictureWait() {
        const auto now = std::chrono::steady_clock::now();
        for (size_t tile = 0; tile < counts_.size(); ++tile)
            if (counts_[tile] < run_.frames && now - lastPicture_[tile] >= kPictureWait)
                End(tile, std::string(counts_[tile] ? "no further picture" : "no picture") + " within " +
                              std::to_string(kPictureWait.count()) + " s (" + StateText(tile) + ")");
    }

    // The tile's state, with why its last attempt failed while it waits to retry.
    std::string StateText(size_t tile) const {
        std::string text = ClientStateName(states_[tile]);
        if (states_[tile] == 4 && linkFailures_[tile])
            text += std::string(": ") + LinkFailureText(linkFailures_[tile]);
        return text;
    }

    // Ends a bounded run that cannot complete, with what happened to the tile.
    void End(size_t tile, const std::string& what) {
        if (ending_) return;
        ending_ = true;
        status_ = Fail(run_.wall.deviceIds[tile] + ": " + what);
        PostMessage(frame_, WM_CLOSE, 0, 0);
    }

    // The client area takes this size, scaled down to the monitor's work area if needed.
    void SizeClientArea(int width, int height) {
        MONITORINFO monitor{};
        monitor.cbSize = sizeof monitor;
        GetMonitorInfo(MonitorFromWindow(frame_, MONITOR_DEFAULTTOPRIMARY), &monitor);
        RECT outer{0, 0, width, height};
        AdjustWindowRectEx(&outer, kFrameStyle, FALSE, 0);
        const int frameWidth = outer.right - outer.left - width,
                  frameHeight = outer.bottom - outer.top - height;
        const double scale =
            std::min({1.0, double(monitor.rcWork.right - monitor.rcWork.left - frameWidth) / width,
                      double(monitor.rcWork.bottom - monitor.rcWork.top - frameHeight) / height});
        SetWindowPos(frame_, 0, 0, 0, int(width * scale) + frameWidth, int(height * scale) + frameHeight,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }

    void AnnounceWindow() {
        px::win::FlushDisplay();
        POINT origin{0, 0};
        ClientToScreen(wall_->Window(), &origin);
        RECT area;
        GetClientRect(wall_->Window(), &area);
        std::printf("window %d %d %d %d\n", int(origin.x), int(origin.y), int(area.right), int(area.bottom));
        std::fflush(stdout);
    }

    WallRun run_;
    HWND frame_ = 0;
    std::unique_ptr<LiveWall> wall_;
    std::vector<int> counts_;
    std::vector<std::chrono::steady_clock::time_point> lastPicture_;
    std::vector<int> states_;             // each tile's last client state
    std::vector<uint32_t> linkFailures_;  // and why its last connection attempt failed
    size_t showing_ = 0;
    bool fitted_ = false, announced_ = false, ending_ = false;
    int status_ = 0;
};

bool ParseCount(const char* text, int low, int high, int* value) {
    char* end = nullptr;
    const long parsed = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || parsed < low || parsed > high) return false;
    *value = static_cast<int>(parsed);
    return true;
}

// Options both subcommands take; the error, empty when all were good. `extra` takes the
// subcommand's own options: it returns how many arguments it took, 0 for an option not its own.
template <typename Extra>
std::string ParseOptions(std::span<char*> args, WallRun& run, Extra extra) {
    for (size_t i = 0; i < args.size(); ++i) {
        const bool hasValue = i + 1 < args.size();
        if (std::strcmp(args[i], "--stream") == 0 && hasValue) {
            if (!ParseStreamName(args[++i], &run.wall.streamIndex)) return "--stream takes main or sub";
        } else if (std::strcmp(args[i], "--frames") == 0 && hasValue) {
            if (!ParseCount(args[++i], 1, 1000000, &run.frames)) return "--frames takes a count";
        } else if (std::strcmp(args[i], "--save") == 0 && hasValue) {
            run.save = args[++i];
        } else if (const size_t taken = extra(args, i)) {
            i += taken - 1;
        } else {
            return std::string("unknown option ") + args[i];
        }
    }
    if (!run.save.empty() && run.frames == 0) return "--save needs --frames";
    return "";
}

// A window on the screen, or with --frames whichever display backend the environment gives.
int RunWall(WallRun run) {
    if (run.frames == 0 && !px::win::SelectDisplayBackend("sdl"))
        return Fail("no display reachable (set DISPLAY, or run headless with --frames N)");
    // Cameras come and go: retry without end, every 5 s.
    NET_SetWaitTime(5, -1, 5);
    return WallWindow(std::move(run)).Run();
}

int View(std::span<char*> args) {
    if (args.size() < 3) return Fail("view needs UID USER PASSWORD");
    WallRun run;
    run.wall.deviceIds = {args[0]};
    run.wall.user = args[1];
    run.wall.password = args[2];
    run.title = std::wstring(args[0], args[0] + std::strlen(args[0]));
    run.width = 640;
    run.height = 360;
    run.fitToPicture = true;
    const std::string error =
        ParseOptions(args.subspan(3), run, [&](std::span<char*> options, size_t i) -> size_t {
            if (std::strcmp(options[i], "--audio") != 0) return 0;
            run.wall.audio = true;
            return 1;
        });
    return error.empty() ? RunWall(std::move(run)) : Fail(error);
}

int Wall(std::span<char*> args) {
    int count = 0;
    if (args.empty() || !ParseCount(args[0], 1, kMaxTiles, &count))
        return Fail("wall needs a camera count from 1 to " + std::to_string(kMaxTiles));
    WallRun run;
    std::string first = "CAMS-000001-SIMUL";
    run.wall.user = run.wall.password = "admin";
    run.wall.streamIndex = count > kMainStreamTiles ? 1 : 0;
    run.title = std::to_wstring(count) + L" cameras";
    run.width = 1280;
    run.height = 720;
    const std::string error =
        ParseOptions(args.subspan(1), run, [&](std::span<char*> options, size_t i) -> size_t {
            if (i + 1 >= options.size()) return 0;
            std::string* target = std::strcmp(options[i], "--first") == 0      ? &first
                                  : std::strcmp(options[i], "--user") == 0     ? &run.wall.user
                                  : std::strcmp(options[i], "--password") == 0 ? &run.wall.password
                                                                               : nullptr;
            if (!target) return 0;
            *target = options[i + 1];
            return 2;
        });
    if (!error.empty()) return Fail(error);
    for (int i = 0; i < count; ++i) run.wall.deviceIds.push_back(camsim::DeriveDid(first, i));
    return RunWall(std::move(run));
}

}  // namespace

std::vector<Subcommand> ViewSubcommands() {
    return {
        {"view", "UID USER PASSWORD [--stream main|sub] [--audio] [--frames N [--save FILE.png]]", View},
        {"wall",
         "N [--first UID] [--user NAME] [--password PW] [--stream main|sub] [--frames N [--save FILE.png]]",
         Wall}};
}

}  // namespace cli
