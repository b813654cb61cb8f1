/*
 * Registers one window class on first use and hands out its name; its procedure draws nothing, so
 * a paint message leaves the picture in the window alone.
 */
#include "video_window.h"

#include "winuser.h"

namespace bench {

namespace {

LRESULT VideoWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        // Even with nothing drawn, this pair is needed: without it WM_PAINT would keep coming.
        PAINTSTRUCT paint;
        BeginPaint(hwnd, &paint);
        EndPaint(hwnd, &paint);
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

}  // namespace

const wchar_t* VideoWindowClass() {
    static const wchar_t* const name = [] {
        WNDCLASS video{};
        video.lpfnWndProc = VideoWindowProc;
        video.lpszClassName = L"BenchVideoWindow";
        RegisterClass(&video);
        return video.lpszClassName;
    }();
    return name;
}

}  // namespace bench
