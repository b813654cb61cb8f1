// A worker thread drawing into a window (as the video display threads do) while the window's
// own thread repaints and moves it: no torn state, and the worker's last picture stays.
#include <atomic>
#include <thread>

#include "window_fixture.h"

using namespace px::win::test;

TEST_F(WindowTest, AnotherThreadDrawsIntoAWindowWhileItsOwnThreadPaints) {
    HWND top = Make(WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 200, 200);
    HWND video = Make(WS_CHILD | WS_VISIBLE, 10, 10, 100, 100, top, 1);
    PaintColours()[top] = RGB(0, 200, 0);
    Pump();
    std::atomic<bool> stop{false};
    std::atomic<int> frames{0};
    std::thread display([&] {
        HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
        while (!stop) {
            HDC dc = GetDC(video);
            RECT r{0, 0, 100, 100};
            FillRect(dc, &r, red);
            ReleaseDC(video, dc);
            ++frames;
        }
        DeleteObject(red);
    });
    for (int i = 0; i < 50; ++i) {
        InvalidateRect(top, nullptr, TRUE);
        Pump();
        MoveWindow(video, 10 + i % 2, 10, 100, 100, TRUE);
        Pump();
    }
    // Two whole frames after the last repaint of the window's own thread.
    const int seen = frames;
    while (frames < seen + 2) std::this_thread::yield();
    stop = true;
    display.join();
    px::win::Image img = Picture(top);
    EXPECT_EQ(At(img, 50, 50), RGB(255, 0, 0));    // the video window's area
    EXPECT_EQ(At(img, 150, 150), RGB(0, 200, 0));  // the parent never painted over it
}
