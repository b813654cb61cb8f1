// Monitors from the backend: two side by side (headless, PX_HEADLESS_MONITORS), their
// enumeration, lookup by point, rectangle and window, metrics and maximizing onto one.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "win_display.h"
#include "winuser.h"

TEST(Monitors, TwoMonitorsSideBySide) {
    setenv("PX_HEADLESS_MONITORS", "1920x1080,1280x1024", 1);
    ASSERT_TRUE(px::win::SelectDisplayBackend("headless"));

    static std::vector<RECT> seen;
    seen.clear();
    EnumDisplayMonitors(
        0, nullptr,
        [](HMONITOR, HDC, LPRECT r, LPARAM) -> BOOL {
            seen.push_back(*r);
            return TRUE;
        },
        0);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].left, 1920);
    EXPECT_EQ(seen[1].bottom, 1024);

    EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), 2);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920);  // the primary monitor
    EXPECT_EQ(GetSystemMetrics(SM_CXVIRTUALSCREEN), 3200);
    EXPECT_EQ(GetSystemMetrics(SM_CYVIRTUALSCREEN), 1080);
    RECT work;
    ASSERT_TRUE(SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0));
    EXPECT_EQ(work.right, 1920);

    HMONITOR second = MonitorFromPoint(POINT{2000, 10}, MONITOR_DEFAULTTONULL);
    MONITORINFO mi;
    ASSERT_TRUE(GetMonitorInfo(second, &mi));
    EXPECT_EQ(mi.rcMonitor.left, 1920);
    EXPECT_EQ(mi.dwFlags, 0u);
    EXPECT_EQ(MonitorFromPoint(POINT{5000, 5000}, MONITOR_DEFAULTTONULL), 0u);
    EXPECT_EQ(MonitorFromPoint(POINT{5000, 10}, MONITOR_DEFAULTTONEAREST), second);
    RECT straddling{1800, 0, 2400, 100};  // mostly on the second monitor
    EXPECT_EQ(MonitorFromRect(&straddling, MONITOR_DEFAULTTONULL), second);

    // A window on the second monitor maximizes to its work area.
    WNDCLASS wc;
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = L"MonitorTest";
    RegisterClass(&wc);
    HWND w =
        CreateWindowEx(0, L"MonitorTest", L"", WS_OVERLAPPEDWINDOW, 2000, 100, 300, 200, 0, 0, 0, nullptr);
    EXPECT_EQ(MonitorFromWindow(w, MONITOR_DEFAULTTONULL), second);
    ShowWindow(w, SW_SHOWMAXIMIZED);
    RECT r;
    GetWindowRect(w, &r);
    EXPECT_EQ(r.left, 1920);
    EXPECT_EQ(r.right - r.left, 1280);
    EXPECT_TRUE(IsZoomed(w));
    DestroyWindow(w);
}
