// toolkit-gallery: the toolkit's classes in a window of their own (sdl backend), for trying
// them by hand and for screenshots. Not shipped.
//
//   toolkit-gallery [--backend sdl|headless] [--save FILE.png] [--ready] PAGE
//
// PAGE "widgets": the tab window, flat and shaped buttons, the check-box list, the layout
// picker, the ruler, a prompt and the PTZ steering window.
// PAGE "docking": Ostrel's docking frame with three page bars; "playback-docking": Brindle's.
// PAGE "menus": the menu bar with the cool menu manager's pop-ups, the tool bar with its load
// meter in a rebar, and an owner-drawn context menu on a right click.
// --save writes the page's picture once it is painted, and ends unless --ready is given.
// --ready prints "ready <x> <y> <width> <height> <client x> <client y>" (screen coordinates of
// the page and of its client area) once it is on screen, then runs until standard input is
// closed.
//
// The program's folder is its own (the build's toolkit-gallery/), with the skin pictures of
// the tab window's strip buttons.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "afxwin.h"
#include "gallery_page.h"
#include "gdiplus.h"
#include "win_display.h"

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: toolkit-gallery [--backend sdl|headless] [--save FILE.png] [--ready] PAGE\n"
                 "pages: widgets, docking, playback-docking, menus\n");
    return 2;
}

void PumpPending() {
    MSG msg;
    while (::PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
        if (CWnd::WalkPreTranslateTree(0, &msg)) continue;
        ::TranslateMessage(&msg);
        ::DispatchMessage(&msg);
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::string backend, save, pageName;
    bool ready = false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--backend") && i + 1 < argc)
            backend = argv[++i];
        else if (!std::strcmp(argv[i], "--save") && i + 1 < argc)
            save = argv[++i];
        else if (!std::strcmp(argv[i], "--ready"))
            ready = true;
        else if (argv[i][0] != '-' && pageName.empty())
            pageName = argv[i];
        else
            return Usage();
    }
    if (pageName.empty()) return Usage();
    if (!backend.empty() && !px::win::SelectDisplayBackend(backend)) {
        std::fprintf(stderr, "toolkit-gallery: display backend '%s' is not available\n", backend.c_str());
        return 1;
    }
    CWinApp app(L"toolkit-gallery");
    ULONG_PTR gdiplus = 0;
    Gdiplus::GdiplusStartupInput input;
    Gdiplus::GdiplusStartup(&gdiplus, &input, nullptr);
    std::unique_ptr<toolkit_gallery::GalleryPage> page = toolkit_gallery::MakePage(pageName, 40, 40);
    if (!page) {
        std::fprintf(stderr, "toolkit-gallery: no page '%s'\n", pageName.c_str());
        Gdiplus::GdiplusShutdown(gdiplus);
        return Usage();
    }
    CWnd& window = page->Window();
    app.m_pMainWnd = &window;
    PumpPending();
    px::win::FlushDisplay();
    int result = 0;
    if (!save.empty() && !px::win::SaveWindowPng(window.m_hWnd, save)) {
        std::fprintf(stderr, "toolkit-gallery: cannot write %s\n", save.c_str());
        result = 1;
    }
    if (ready && result == 0) {
        CRect r;
        window.GetWindowRect(&r);
        CPoint client(0, 0);
        window.ClientToScreen(&client);
        std::printf("ready %d %d %d %d %d %d\n", static_cast<int>(r.left), static_cast<int>(r.top), r.Width(),
                    r.Height(), static_cast<int>(client.x), static_cast<int>(client.y));
        std::fflush(stdout);
        const HWND hwnd = window.m_hWnd;
        std::thread([hwnd] {
            char buf[64];
            while (read(0, buf, sizeof buf) > 0) {}
            ::PostMessage(hwnd, WM_CLOSE, 0, 0);
        }).detach();
    }
    // The application's loop: its idle time runs the frames' delayed layouts (an edge drag's
    // result, a bar shown or hidden) and the bars' updates (a caption's focus).
    if ((ready || save.empty()) && result == 0) app.Run();
    page.reset();
    Gdiplus::GdiplusShutdown(gdiplus);
    return result;
}
