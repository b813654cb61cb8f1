// Status bars: parts and texts with parts out of range refused, the bar along its parent's
// bottom, and the picture.
#include "control_test.h"

using namespace px::win::test;

namespace {

TEST_F(ControlTest, StatusBarPartsAndPlace) {
    HWND bar = Control(STATUSCLASSNAME, L"", SBARS_SIZEGRIP, 0, 0, 0, 0, 0xE801);
    ASSERT_NE(bar, HWND{0});
    // Along the bottom of the parent, as wide as it.
    RECT parent, rect;
    GetClientRect(parent_, &parent);
    GetClientRect(bar, &rect);
    POINT origin{0, 0};
    ClientToScreen(bar, &origin);
    ScreenToClient(parent_, &origin);
    EXPECT_EQ(origin.y + rect.bottom, parent.bottom);
    EXPECT_EQ(rect.right, parent.right);

    const int rights[] = {120, 250, -1};
    EXPECT_TRUE(SendMessage(bar, SB_SETPARTS, 3, reinterpret_cast<LPARAM>(rights)));
    EXPECT_TRUE(SendMessage(bar, SB_SETTEXT, 1, reinterpret_cast<LPARAM>(L"Playing")));
    EXPECT_FALSE(SendMessage(bar, SB_SETTEXT, 3, reinterpret_cast<LPARAM>(L"nowhere")));
    wchar_t text[32] = {};
    EXPECT_EQ(LOWORD(SendMessage(bar, SB_GETTEXTLENGTH, 1, 0)), 7);
    SendMessage(bar, SB_GETTEXT, 1, reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ(text, L"Playing");
    int back[4] = {};
    EXPECT_EQ(SendMessage(bar, SB_GETPARTS, 4, reinterpret_cast<LPARAM>(back)), 3);
    EXPECT_EQ(back[1], 250);
    RECT last{};
    ASSERT_TRUE(SendMessage(bar, SB_GETRECT, 2, reinterpret_cast<LPARAM>(&last)));
    EXPECT_EQ(last.right, rect.right);
    EXPECT_FALSE(SendMessage(bar, SB_SETPARTS, 0, reinterpret_cast<LPARAM>(rights)));
    // A parent's new size reaches the bar through WM_SIZE.
    SetWindowPos(parent_, 0, 0, 0, 300, 200, SWP_NOMOVE | SWP_NOZORDER);
    SendMessage(bar, WM_SIZE, 0, 0);
    GetClientRect(bar, &rect);
    EXPECT_EQ(rect.right, 300);
    Pump();
    std::vector<RECT> mask;
    for (int i = 0; i < 3; ++i) {
        RECT r{};
        SendMessage(bar, SB_GETRECT, i, reinterpret_cast<LPARAM>(&r));
        InflateRect(&r, -2, -2);
        mask.push_back(r);
    }
    ExpectGolden(bar, "status_bar", mask);
}

}  // namespace
