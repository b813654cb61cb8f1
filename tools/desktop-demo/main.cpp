// desktop-demo: a wall of 36 GDI-painted tiles with Latin and Chinese captions, a picture per
// tile, and a round shaped pop-up, in a real window (sdl backend) or in memory.
//
//   desktop-demo [--backend sdl|headless] [--video] [--save FILE.png] [--ready]
//
// --video shows a moving picture in every tile, each presented by its own display thread, and
// plays a test tone on the default sound output (silent when the machine has none).
// --save writes the wall's picture once it is painted (with --video, once every tile has shown
// a few pictures), and ends unless --ready is given.
// --ready prints "ready <x> <y> <width> <height> <client x> <client y>" (screen coordinates of
// the wall and of its client area) once the windows are on screen, then runs until standard
// input is closed (for tests that take a screenshot).
#include <unistd.h>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "mmsystem.h"
#include "tile_wall.h"
#include "video_wall.h"
#include "win_display.h"
#include "winuser.h"

namespace {

void PumpUntilIdle() {
    MSG msg;
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::string backend, save;
    bool ready = false, video = false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--backend") && i + 1 < argc)
            backend = argv[++i];
        else if (!std::strcmp(argv[i], "--save") && i + 1 < argc)
            save = argv[++i];
        else if (!std::strcmp(argv[i], "--ready"))
            ready = true;
        else if (!std::strcmp(argv[i], "--video"))
            video = true;
        else {
            std::fprintf(
                stderr,
                "usage: desktop-demo [--backend sdl|headless] [--video] [--save FILE.png] [--ready]\n");
            return 2;
        }
    }
    if (!backend.empty() && !px::win::SelectDisplayBackend(backend)) {
        std::fprintf(stderr, "desktop-demo: display backend '%s' is not available\n", backend.c_str());
        return 1;
    }
    const int x = 40, y = 40, width = 960, height = 640;
    HWND wall = desktop_demo::CreateTileWall(x, y, width, height);
    if (!wall) return 1;
    desktop_demo::CreateRoundBadge(wall, x + width - 150, y + 40, 120);
    SetWindowLongPtr(desktop_demo::TileAt(wall, 7), GWLP_USERDATA, 1);  // one selected tile
    std::unique_ptr<desktop_demo::VideoWall> videoWall;
    std::thread tone;
    if (video) {
        videoWall = std::make_unique<desktop_demo::VideoWall>(wall);
        tone = std::thread([] {
            for (DWORD frequency : {440u, 554u, 659u, 880u}) Beep(frequency, 200);
        });
    }
    PumpUntilIdle();
    if (videoWall && !save.empty()) videoWall->WaitForPictures(3);
    px::win::FlushDisplay();
    const auto finish = [&] {
        videoWall.reset();
        if (tone.joinable()) tone.join();
    };
    if (!save.empty() && !px::win::SaveWindowPng(wall, save)) {
        std::fprintf(stderr, "desktop-demo: cannot write %s\n", save.c_str());
        finish();
        return 1;
    }
    if (!save.empty() && !ready) {
        finish();
        return 0;
    }
    if (ready) {
        RECT r;
        GetWindowRect(wall, &r);
        POINT client{0, 0};
        ClientToScreen(wall, &client);
        std::printf("ready %d %d %d %d %d %d\n", static_cast<int>(r.left), static_cast<int>(r.top),
                    static_cast<int>(r.right - r.left), static_cast<int>(r.bottom - r.top),
                    static_cast<int>(client.x), static_cast<int>(client.y));
        std::fflush(stdout);
        std::thread([wall] {
            char buf[64];
            while (read(0, buf, sizeof buf) > 0) {}
            PostMessage(wall, WM_CLOSE, 0, 0);
        }).detach();
    }
    MSG msg;
    while (GetMessage(&msg, 0, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    finish();
    return 0;
}
