// Tab controls: items with indexes out of range refused, selection by click and keys with
// TCN_SELCHANGING refusable and TCN_SELCHANGE, silent TCM_SETCURSEL, the display area, and
// the picture.
#include "control_test.h"

using namespace px::win::test;

namespace {

class TabTest : public ControlTest {
protected:
    HWND MakeTabs() {
        HWND tabs = Control(WC_TABCONTROL, L"", WS_TABSTOP, 10, 10, 300, 150, 1200);
        for (const wchar_t* text : {L"Network", L"Video", L"Alarm"}) Insert(tabs, 99, text);
        Pump();
        return tabs;
    }
    static LRESULT Insert(HWND tabs, int index, const wchar_t* text) {
        TCITEMW item;
        item.mask = TCIF_TEXT;
        item.pszText = const_cast<LPWSTR>(text);
        const int count = static_cast<int>(SendMessage(tabs, TCM_GETITEMCOUNT, 0, 0));
        return SendMessage(tabs, TCM_INSERTITEM, index == 99 ? count : index,
                           reinterpret_cast<LPARAM>(&item));
    }
    static RECT TabRect(HWND tabs, int index) {
        RECT r{};
        SendMessage(tabs, TCM_GETITEMRECT, index, reinterpret_cast<LPARAM>(&r));
        return r;
    }
    static int Selected(HWND tabs) { return static_cast<int>(SendMessage(tabs, TCM_GETCURSEL, 0, 0)); }
};

TEST_F(TabTest, ClicksAndKeysSelectWithNotifications) {
    HWND tabs = MakeTabs();
    EXPECT_EQ(Selected(tabs), 0);
    const RECT video = TabRect(tabs, 1);
    ClearRecords();
    Click(tabs, video.left + 5, video.top + 5);
    EXPECT_EQ(Selected(tabs), 1);
    ASSERT_EQ(notifications_.size(), 3u);
    EXPECT_EQ(notifications_[0].code, TCN_SELCHANGING);
    EXPECT_EQ(notifications_[1].code, TCN_SELCHANGE);
    EXPECT_EQ(notifications_[2].code, NM_CLICK);
    EXPECT_EQ(notifications_[0].id, 1200u);
    // A parent answering TCN_SELCHANGING keeps the page.
    notifyAnswer_ = [](const Notification& n) -> LRESULT { return n.code == TCN_SELCHANGING; };
    const RECT alarm = TabRect(tabs, 2);
    Click(tabs, alarm.left + 5, alarm.top + 5);
    EXPECT_EQ(Selected(tabs), 1);
    notifyAnswer_ = nullptr;
    SetFocus(tabs);
    ClearRecords();
    Press(VK_RIGHT);
    EXPECT_EQ(Selected(tabs), 2);
    EXPECT_EQ(NotificationsOf(TCN_SELCHANGE).size(), 1u);
    Press(VK_RIGHT);  // the last tab stays
    EXPECT_EQ(Selected(tabs), 2);
    // TCM_SETCURSEL is silent and refuses indexes out of range.
    ClearRecords();
    EXPECT_EQ(SendMessage(tabs, TCM_SETCURSEL, 0, 0), 2);
    EXPECT_EQ(SendMessage(tabs, TCM_SETCURSEL, 7, 0), -1);
    EXPECT_EQ(Selected(tabs), 0);
    EXPECT_TRUE(notifications_.empty());
}

TEST_F(TabTest, ItemsAndTheDisplayArea) {
    HWND tabs = MakeTabs();
    EXPECT_EQ(Insert(tabs, 9, L"far"), -1);  // past the end
    EXPECT_FALSE(SendMessage(tabs, TCM_DELETEITEM, 5, 0));
    wchar_t buffer[32] = {};
    TCITEMW item;
    item.mask = TCIF_TEXT;
    item.pszText = buffer;
    item.cchTextMax = 32;
    EXPECT_FALSE(SendMessage(tabs, TCM_GETITEM, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&item)));
    ASSERT_TRUE(SendMessage(tabs, TCM_GETITEM, 2, reinterpret_cast<LPARAM>(&item)));
    EXPECT_STREQ(buffer, L"Alarm");
    // Tabs follow each other without gaps; the display area lies below them inside the page.
    EXPECT_EQ(TabRect(tabs, 1).left, TabRect(tabs, 0).right);
    RECT area{0, 0, 300, 150};
    SendMessage(tabs, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
    EXPECT_GT(area.top, TabRect(tabs, 0).bottom);
    EXPECT_LT(area.right, 300);
    SendMessage(tabs, TCM_ADJUSTRECT, TRUE, reinterpret_cast<LPARAM>(&area));
    EXPECT_EQ(area.top, 0);
    EXPECT_EQ(area.bottom, 150);
    // Deleting the selected tab leaves none selected; one before it moves it down.
    SendMessage(tabs, TCM_SETCURSEL, 2, 0);
    SendMessage(tabs, TCM_DELETEITEM, 0, 0);
    EXPECT_EQ(Selected(tabs), 1);
    SendMessage(tabs, TCM_DELETEITEM, 1, 0);
    EXPECT_EQ(Selected(tabs), -1);
}

TEST_F(TabTest, Picture) {
    HWND tabs = MakeTabs();
    SendMessage(tabs, TCM_SETCURSEL, 1, 0);
    Pump();
    std::vector<RECT> mask;
    for (int i = 0; i < 3; ++i) {
        RECT r = TabRect(tabs, i);
        InflateRect(&r, -4, -3);
        OffsetRect(&r, 0, -1);
        mask.push_back(r);
    }
    ExpectGolden(tabs, "tab_control", mask);
}

}  // namespace
