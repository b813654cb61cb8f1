// Progress bars: range and position messages with their previous values, positions kept in
// range, and the filled part as blocks or a smooth bar.
#include "control_test.h"

using namespace px::win::test;

TEST_F(ControlTest, ProgressPositionsStayInTheirRange) {
    HWND bar = Control(PROGRESS_CLASS, L"", 0, 10, 10, 200, 18);
    EXPECT_EQ(SendMessage(bar, PBM_SETRANGE, 0, MAKELPARAM(0, 50)), MAKELPARAM(0, 100));
    EXPECT_EQ(SendMessage(bar, PBM_SETPOS, 20, 0), 0);
    EXPECT_EQ(SendMessage(bar, PBM_SETPOS, 80, 0), 20);
    EXPECT_EQ(SendMessage(bar, PBM_GETPOS, 0, 0), 50);
    EXPECT_EQ(SendMessage(bar, PBM_DELTAPOS, static_cast<WPARAM>(-60), 0), 50);
    EXPECT_EQ(SendMessage(bar, PBM_GETPOS, 0, 0), 0);
    EXPECT_EQ(SendMessage(bar, PBM_SETRANGE, 0, MAKELPARAM(9, 9)), 0);  // empty: refused
    PBRANGE range;
    EXPECT_EQ(SendMessage(bar, PBM_GETRANGE, TRUE, reinterpret_cast<LPARAM>(&range)), 0);
    EXPECT_EQ(range.iHigh, 50);
    SendMessage(bar, PBM_SETRANGE32, 100, 200);
    EXPECT_EQ(SendMessage(bar, PBM_GETPOS, 0, 0), 100);
    SendMessage(bar, PBM_SETSTEP, 60, 0);
    SendMessage(bar, PBM_STEPIT, 0, 0);
    SendMessage(bar, PBM_STEPIT, 0, 0);  // past the end: round again from the start
    EXPECT_EQ(SendMessage(bar, PBM_GETPOS, 0, 0), 120);
}

TEST_F(ControlTest, ProgressPictures) {
    struct Picture {
        const char* golden;
        DWORD style;
        int position;
    };
    for (const Picture& p : {Picture{"progress_empty", 0, 0}, Picture{"progress_half", 0, 50},
                             Picture{"progress_full", 0, 100}, Picture{"progress_smooth", PBS_SMOOTH, 30}}) {
        SCOPED_TRACE(p.golden);
        HWND bar = Control(PROGRESS_CLASS, L"", p.style, 10, 10, 160, 18);
        SendMessage(bar, PBM_SETPOS, p.position, 0);
        Pump();
        // The filled part grows with the position: 156 pixels inside the border, blocks of 9
        // (two thirds of the 14 high inside) 2 apart.
        const auto inside = px::ui_testing::WindowPixels(bar, RECT{2, 9, 158, 10});
        const int filled = inside.Count(GetSysColor(COLOR_HIGHLIGHT));
        const double share = (p.style & PBS_SMOOTH) ? 1.0 : 9.0 / 11.0;
        EXPECT_NEAR(filled, 156 * p.position / 100 * share, 9);
        ExpectGolden(bar, p.golden);
        DestroyWindow(bar);
    }
}
