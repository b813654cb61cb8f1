// playback-frame: Brindle's playback core in a frame of its own, for trying it by hand and in
// scripts.
//
//   playback-frame --camera NAME --uid UID [--user U --password P] --day YYYY-MM-DD [--card]
//                  [--at HH:MM:SS] [--seconds N] [--save PNG] [--backend sdl|headless]
//   playback-frame FILE [--seconds N] [--save PNG] [--backend sdl|headless]
//
// The first form searches the day's local recordings of the camera (its memory card's with
// --card), prints each piece ("start end type path"), plays from --at for N seconds printing
// each file or card start it plays ("plays ...") and the play position each second
// ("position HH:MM:SS"), then saves the frame's picture. The second form plays a record file in
// the large pane and prints its time text each second. Message boxes are printed and answered
// OK. Without --seconds the frame stays until it is closed.
#include <cstdio>
#include <cstring>
#include <string>

#include "Pallox.h"
#include "codepage.h"
#include "common/helpers.h"
#include "gdiplus.h"
#include "library_events.h"
#include "playback_frame.h"
#include "playback_messages.h"
#include "px_ui_seams.h"
#include "win_display.h"
#include "winclock.h"

namespace {

struct Options {
    std::string camera, uid, user = "admin", password, day, at = "00:00:00", save, file;
    std::string backend = "sdl";
    bool card = false;
    int seconds = -1;
};

int Usage() {
    std::fprintf(stderr,
                 "usage: playback-frame --camera NAME --uid UID [--user U --password P] --day YYYY-MM-DD "
                 "[--card] [--at HH:MM:SS] [--seconds N] [--save PNG] [--backend sdl|headless]\n"
                 "       playback-frame FILE [--seconds N] [--save PNG] [--backend sdl|headless]\n");
    return 2;
}

bool Parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--card")
            o.card = true;
        else if (arg == "--camera" && hasValue)
            o.camera = argv[++i];
        else if (arg == "--uid" && hasValue)
            o.uid = argv[++i];
        else if (arg == "--user" && hasValue)
            o.user = argv[++i];
        else if (arg == "--password" && hasValue)
            o.password = argv[++i];
        else if (arg == "--day" && hasValue)
            o.day = argv[++i];
        else if (arg == "--at" && hasValue)
            o.at = argv[++i];
        else if (arg == "--seconds" && hasValue)
            o.seconds = std::atoi(argv[++i]);
        else if (arg == "--save" && hasValue)
            o.save = argv[++i];
        else if (arg == "--backend" && hasValue)
            o.backend = argv[++i];
        else if (arg.rfind("--", 0) != 0 && o.file.empty())
            o.file = arg;
        else
            return false;
    }
    return !o.file.empty() || (!o.day.empty() && (!o.camera.empty() || !o.uid.empty()));
}

std::string Clock(int second) {
    char text[16];
    const int s = second < 0 ? 0 : second;
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", s / 3600, s / 60 % 60, s % 60);
    return text;
}

// Dispatches messages until `done` says so or `deadlineMs` (wall clock) passes.
template <typename Done>
void RunUntil(Done done, int64_t deadlineMs) {
    const UINT_PTR wake = SetTimer(0, 0, 50, nullptr);  // so the deadline is seen while idle
    MSG msg;
    while (!done() && px::CurrentClock().WallTime() < deadlineMs && GetMessage(&msg, 0, 0, 0) > 0) {
        if (!AfxGetApp()->PreTranslateMessage(&msg)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }
    KillTimer(0, wake);
}

// Runs for `seconds` (as long as `open` says when negative), calling `each` once a second
// while `open` holds. Returns whether it still does.
template <typename Open, typename Each>
bool RunFor(int seconds, Open open, Each each) {
    const int64_t start = px::CurrentClock().WallTime();
    for (int done = 0; seconds < 0 || done < seconds; ++done) {
        RunUntil([&] { return !open(); }, start + (done + 1) * 1000LL);
        if (!open()) return false;
        each();
    }
    return true;
}

bool Save(HWND window, const std::string& path) {
    if (path.empty()) return true;
    RunUntil([] { return false; }, px::CurrentClock().WallTime() + 200);
    px::win::FlushDisplay();
    if (px::win::SaveWindowPng(window, path)) return true;
    std::fprintf(stderr, "playback-frame: cannot write %s\n", path.c_str());
    return false;
}

int PlayFile(CPlaybackFrame& frame, const Options& o) {
    CPlayerView& view = frame.View();
    view.OpenRecordFile(CString(px::FromUtf8(o.file).c_str()));
    CPopVideoPane& pane = view.LargePane();
    const HWND frameWindow = frame.m_hWnd;
    // Its close box and Esc hide the pane; the frame's object goes with its window.
    const auto open = [&] { return ::IsWindow(frameWindow) && pane.IsWindowVisible(); };
    const bool shown = RunFor(o.seconds, open, [&] {
        std::printf("time %s\n", px::ToUtf8(std::wstring(pane.TimeText().GetString())).c_str());
        std::fflush(stdout);
    });
    return !shown || Save(pane.m_hWnd, o.save) ? 0 : 1;
}

int SearchAndPlay(CPlaybackFrame& frame, const Options& o) {
    int year = 0, month = 0, day = 0, h = 0, m = 0, s = 0;
    if (std::sscanf(o.day.c_str(), "%d-%d-%d", &year, &month, &day) != 3 ||
        std::sscanf(o.at.c_str(), "%d:%d:%d", &h, &m, &s) != 3)
        return Usage();
    const SearchDay searched = SearchDay::Of(year, month, day);
    if (o.card)
        frame.SearchCard(searched);
    else
        frame.SearchLocal(searched);
    CPlayerView& view = frame.View();
    const HWND frameWindow = frame.m_hWnd;  // the frame's object goes with its window
    const auto open = [frameWindow] { return ::IsWindow(frameWindow) != FALSE; };
    RunUntil([&] { return !open() || !view.IsSearching(); }, px::CurrentClock().WallTime() + 60000);
    if (!open()) return 0;
    for (const RecordSegment& piece : frame.Timeline().Row().segments)
        std::printf("%d %d %d %s\n", piece.start, piece.end, piece.type, px::ToUtf8(piece.path).c_str());
    std::fflush(stdout);
    frame.onRequestPlay = [&](int, int playSecond, int, const std::wstring& path) {
        std::printf("plays %s\n",
                    path.empty() ? ("card " + Clock(playSecond)).c_str() : px::ToUtf8(path).c_str());
        std::fflush(stdout);
    };
    if (frame.Timeline().RowCount() != 0) view.PostMessage(WM_PLAY_COMMAND, kPlayGoTo, h * 3600 + m * 60 + s);
    const bool stayed = RunFor(o.seconds, open, [&] {
        std::printf("position %s\n", Clock(static_cast<int>(view.PlayPosition())).c_str());
        std::fflush(stdout);
    });
    if (!stayed) return 0;  // closed by its user
    const bool saved = Save(frame.m_hWnd, o.save);
    view.OnPlayCommand(kPlayStop, 0);
    return saved ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!Parse(argc, argv, o)) return Usage();
    if (!px::win::SelectDisplayBackend(o.backend)) {
        std::fprintf(stderr, "playback-frame: display backend '%s' is not available\n", o.backend.c_str());
        return 1;
    }
    px::win::seams::SetMessageBoxHook([](const px::win::seams::MessageBoxCall& call) -> std::optional<int> {
        std::printf("message box: %s\n", px::ToUtf8(call.text).c_str());
        std::fflush(stdout);
        return IDOK;
    });
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR gdiplus = 0;
    Gdiplus::GdiplusStartup(&gdiplus, &input, nullptr);
    NET_Startup(0, 0, OnLibraryMessage, 0);
    NET_TUTKStartUp();
    int result = 0;
    {
        CWinApp app;  // for the key walk of the panes (arrows, space) and the message boxes
        DeviceInfo camera;
        camera.id = 1;
        camera.name = px::FromUtf8(o.camera.empty() ? o.uid : o.camera).c_str();
        camera.host = px::FromUtf8(o.uid).c_str();
        camera.user = px::FromUtf8(o.user).c_str();
        camera.password = px::FromUtf8(o.password).c_str();
        auto* frame = new CPlaybackFrame;  // a frame deletes itself when its window goes
        if (!frame->Open(camera, L"H:\\playback-frame")) {
            std::fprintf(stderr, "playback-frame: the frame could not be made\n");
            result = 1;
        } else {
            app.m_pMainWnd = frame;
            const HWND window = frame->m_hWnd;
            frame->ShowWindow(SW_SHOW);
            frame->UpdateWindow();
            result = o.file.empty() ? SearchAndPlay(*frame, o) : PlayFile(*frame, o);
            if (::IsWindow(window)) frame->DestroyWindow();
        }
    }
    NET_TUTKCleanUp();
    NET_Cleanup();
    Gdiplus::GdiplusShutdown(gdiplus);
    return result;
}
