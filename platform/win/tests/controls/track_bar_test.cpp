// Track bars: positions kept in range, WM_HSCROLL codes for the thumb dragged, clicks beside it
// and keys, TBM_SETPOS silent, and the picture.
#include "control_test.h"

using namespace px::win::test;
using px::win::InjectMouse;

namespace {

// The input tests check two records against each other: the scroll codes the parent received,
// which Scrolls picks out of the log in order of arrival, and the position the bar itself reports
// through Position.
class TrackBarTest : public ControlTest {
protected:
    struct Scroll {
        WORD code;
        int position;
    };
    // An entry counts only if it went to the parent, is a WM_HSCROLL and names this bar in lParam.
    // The position in the high word goes through short so that its sign survives.
    std::vector<Scroll> Scrolls(HWND bar) const {
        std::vector<Scroll> out;
        for (const Logged& l : Log())
            if (l.hwnd == parent_ && l.message == WM_HSCROLL && static_cast<HWND>(l.lParam) == bar)
                out.push_back(Scroll{LOWORD(l.wParam), static_cast<short>(HIWORD(l.wParam))});
        return out;
    }
    static int Position(HWND bar) { return static_cast<int>(SendMessage(bar, TBM_GETPOS, 0, 0)); }
};

TEST_F(TrackBarTest, TheThumbFollowsTheMouseAndTellsTheParent) {
    HWND bar = Control(TRACKBAR_CLASS, L"", TBS_HORZ, 10, 10, 272, 30, 1602);
    SendMessage(bar, TBM_SETRANGE, TRUE, MAKELPARAM(0, 255));
    SendMessage(bar, TBM_SETPOS, TRUE, 300);  // kept in range, silently
    EXPECT_EQ(Position(bar), 255);
    SendMessage(bar, TBM_SETPOS, TRUE, 0);
    EXPECT_TRUE(Scrolls(bar).empty());
    RECT thumb{};
    SendMessage(bar, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
    // The centre of the thumb, so that the press starts a drag and not a page step.
    const int x = (thumb.left + thumb.right) / 2, y = (thumb.top + thumb.bottom) / 2;
    // The channel runs 8..264: 256 pixels for 0..255.
    InjectMouse(bar, x, y, WM_LBUTTONDOWN);
    // Half of the 256 pixels: 128 * 255 / 256 = 127.5, hence the tolerance of 1 below.
    InjectMouse(bar, x + 128, y, WM_MOUSEMOVE);
    Pump();  // moves waiting together count as one
    InjectMouse(bar, x + 400, y, WM_MOUSEMOVE);
    InjectMouse(bar, x + 400, y, WM_LBUTTONUP);
    Pump();
    const auto scrolls = Scrolls(bar);
    ASSERT_EQ(scrolls.size(), 4u);
    EXPECT_EQ(scrolls[0].code, TB_THUMBTRACK);
    EXPECT_NEAR(scrolls[0].position, 128, 1);
    EXPECT_EQ(scrolls[1].code, TB_THUMBTRACK);
    EXPECT_EQ(scrolls[1].position, 255);
    EXPECT_EQ(scrolls[2].code, TB_THUMBPOSITION);
    EXPECT_EQ(scrolls[3].code, TB_ENDTRACK);
    EXPECT_EQ(Position(bar), 255);
    EXPECT_EQ(GetCapture(), HWND{0});
}

TEST_F(TrackBarTest, ClicksBesideTheThumbAndKeysStep) {
    HWND bar = Control(TRACKBAR_CLASS, L"", TBS_HORZ | TBS_AUTOTICKS, 10, 10, 220, 30, 1603);
    SendMessage(bar, TBM_SETRANGE, TRUE, MAKELPARAM(0, 100));
    SendMessage(bar, TBM_SETPOS, TRUE, 50);
    EXPECT_EQ(SendMessage(bar, TBM_GETPAGESIZE, 0, 0), 20);
    // The cases depend on their order, as each starts where the last one ended: 50 + 20 = 70, 70 -
    // 20 = 50, then 51, 50, 100 and 0. A key of zero means a click at x.
    const struct {
        int x;
        UINT key;
        WORD code;
        int position;
    } cases[] = {{200, 0, TB_PAGEDOWN, 70},   {15, 0, TB_PAGEUP, 50},      {0, VK_RIGHT, TB_LINEDOWN, 51},
                 {0, VK_LEFT, TB_LINEUP, 50}, {0, VK_END, TB_BOTTOM, 100}, {0, VK_HOME, TB_TOP, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        ClearRecords();
        if (c.key) {
            // Press names no window, so the bar needs the focus to get the key.
            SetFocus(bar);
            Press(c.key);
        } else {
            Click(bar, c.x, 10);
        }
        const auto scrolls = Scrolls(bar);
        ASSERT_EQ(scrolls.size(), 2u);
        EXPECT_EQ(scrolls[0].code, c.code);
        EXPECT_EQ(scrolls[1].code, TB_ENDTRACK);
        EXPECT_EQ(Position(bar), c.position);
    }
}

TEST_F(TrackBarTest, Picture) {
    HWND bar = Control(TRACKBAR_CLASS, L"", TBS_HORZ, 10, 10, 160, 30, 1604);
    SendMessage(bar, TBM_SETRANGE, TRUE, MAKELPARAM(0, 255));
    // About a quarter of the way along, 64 of 255.
    SendMessage(bar, TBM_SETPOS, TRUE, 64);
    Pump();
    ExpectGolden(bar, "track_bar");
}

}  // namespace
