// The objects of the tree view, tab control, slider, date-time picker, IP address control and
// tooltip: conversions they do themselves (times, addresses, check boxes, texts), a tree that
// paints itself double-buffered and answers its reflected NM_CLICK, and tooltips for whole
// windows.
#include <gtest/gtest.h>

#include "afx_controls.h"
#include "px_mfc_testing/advancing_clock.h"
#include "px_mfc_testing/framework_test.h"
#include "px_ui_testing/pixel_checks.h"

namespace px::mfc::test {
namespace {

// Gives the tests a visible parent window for their controls. It is created after the base's SetUp
// and destroyed before the base's TearDown, so it lives entirely within the framework's own
// set-up.
class CommonControlsTest : public FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        ASSERT_TRUE(parent_.CreateEx(0, nullptr, L"", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, 0, 0));
    }
    void TearDown() override {
        parent_.DestroyWindow();
        FrameworkTest::TearDown();
    }
    // Presses and releases at one point in the window's client coordinates, then pumps so that the
    // messages are handled before the test looks at the result.
    static void Click(CWnd& wnd, CPoint pt) {
        px::win::InjectMouse(wnd.m_hWnd, pt.x, pt.y, WM_LBUTTONDOWN);
        px::win::InjectMouse(wnd.m_hWnd, pt.x, pt.y, WM_LBUTTONUP);
        Pump();
    }
    static CString TextOf(const CWnd& wnd) {
        CString text;
        wnd.GetWindowText(text);
        return text;
    }
    CWnd parent_;
};

// A check-box tree as a program writes it: painted through a memory DC with its own mark on
// top, and its own answer to the click.
class CCheckTree : public CTreeCtrl {
public:
    afx_msg void OnPaint() {
        // Must exist for the whole handler: its constructor begins the paint and its destructor
        // ends it, which also validates the window so that WM_PAINT does not keep coming.
        CPaintDC dc(this);
        CRect client;
        GetClientRect(&client);
        CDC memory;
        memory.CreateCompatibleDC(&dc);
        CBitmap bitmap;
        bitmap.CreateCompatibleBitmap(&dc, client.Width(), client.Height());
        // The old bitmap is kept so that it can be selected back at the end. `bitmap` is declared
        // after `memory` and so is destroyed first, and a bitmap must not be deleted while a DC
        // still has it selected.
        CBitmap* old = memory.SelectObject(&bitmap);
        // With a DC in WPARAM, the control draws its picture into that DC instead of beginning a
        // paint of its own on the window.
        DefWindowProc(WM_PAINT, static_cast<WPARAM>(memory.m_hDC), 0);
        // Drawn after the tree's picture and before the copy to the screen, or the tree would
        // cover it. The client area is 190 wide, so the mark spans x 182 to 189 and y 0 to 7; the
        // test looks at the pixel (186, 2).
        memory.FillSolidRect(client.right - 8, 0, 8, 8, RGB(0, 160, 0));
        dc.BitBlt(0, 0, client.Width(), client.Height(), &memory, 0, 0, SRCCOPY);
        memory.SelectObject(old);
    }
    afx_msg void OnClick(NMHDR*, LRESULT* result) {
        Calls().Add("tree click");
        *result = 0;  // the tree turns the box itself
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CCheckTree, CTreeCtrl)
ON_WM_PAINT()
ON_NOTIFY_REFLECT(NM_CLICK, &CCheckTree::OnClick)
END_MESSAGE_MAP()

TEST_F(CommonControlsTest, ATreeObjectPaintsDoubleBufferedAndTakesItsClicks) {
    CCheckTree tree;
    ASSERT_TRUE(
        tree.Create(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_CHECKBOXES,
                    CRect(10, 10, 200, 150), &parent_, 1500));
    tree.SetItemHeight(20);
    HTREEITEM group = tree.InsertItem(L"Group");
    HTREEITEM camera = tree.InsertItem(L"Camera", 0, 1, group);
    tree.SetItemData(camera, 0x1234567890ULL);
    // The group has to be open for the camera item to be visible, since the item rectangle asked
    // for below exists only for visible items.
    tree.Expand(group, TVE_EXPAND);
    Pump();
    EXPECT_EQ(tree.GetItemText(camera), CString(L"Camera"));
    EXPECT_EQ(tree.GetItemData(camera), 0x1234567890ULL);  // pointer-sized
    EXPECT_EQ(tree.GetParentItem(camera), group);
    EXPECT_TRUE(tree.ItemHasChildren(group));
    EXPECT_FALSE(tree.ItemHasChildren(camera));
    EXPECT_FALSE(tree.GetCheck(camera));
    // The picture is the tree's, with the object's mark over it.
    EXPECT_EQ(px::ui_testing::WindowPixel(tree.m_hWnd, 186, 2), RGB(0, 160, 0));
    EXPECT_GT(
        px::ui_testing::WindowPixels(tree.m_hWnd, CRect(0, 0, 60, 40)).Count(GetSysColor(COLOR_GRAYTEXT)), 0);
    // A click on the box reaches the object (reflected) and, answered 0, turns the box.
    CRect label;
    ASSERT_TRUE(tree.GetItemRect(camera, &label, TRUE));
    // x is 46, on the check box to the left of the label; y is taken from the label's rectangle,
    // so it follows the row height.
    Click(tree, CPoint(19 + 19 + 8, label.CenterPoint().y));
    EXPECT_EQ(Calls().Last(), "tree click");
    EXPECT_TRUE(tree.GetCheck(camera));
    tree.SetCheck(camera, FALSE);
    EXPECT_FALSE(tree.GetCheck(camera));
    UINT flags = 0;
    EXPECT_EQ(tree.HitTest(label.CenterPoint(), &flags), camera);
    EXPECT_EQ(flags, TVHT_ONITEMLABEL);
    // A drag image comes as an object the caller deletes.
    CImageList* drag = tree.CreateDragImage(camera);
    ASSERT_NE(drag, nullptr);
    EXPECT_EQ(drag->GetImageCount(), 1);
    delete drag;
    tree.DeleteAllItems();
    EXPECT_EQ(tree.GetCount(), 0u);
    // The handle is stale after the deletion, and asking for its text must give an empty string.
    EXPECT_EQ(tree.GetItemText(camera), CString());
    tree.DestroyWindow();
}

// The short date format limits only what is shown: the time of day goes in and comes back whole,
// 17:45:30 here.
TEST_F(CommonControlsTest, DatesGoInAndOutAsTheFrameworksTimes) {
    CDateTimeCtrl date;
    ASSERT_TRUE(
        date.Create(WS_CHILD | WS_VISIBLE | DTS_SHORTDATEFORMAT, CRect(10, 10, 140, 32), &parent_, 1501));
    ASSERT_TRUE(date.SetTime(COleDateTime(2024, 3, 9, 17, 45, 30)));
    COleDateTime back;
    ASSERT_TRUE(date.GetTime(back));
    EXPECT_EQ(back, COleDateTime(2024, 3, 9, 17, 45, 30));
    CTime time;
    // The CTime overload returns the control's status code, unlike the COleDateTime one, whose
    // result is used as true or false.
    EXPECT_EQ(date.GetTime(time), static_cast<DWORD>(GDT_VALID));
    EXPECT_EQ(time.GetDay(), 9);
    EXPECT_EQ(time.GetHour(), 17);
    const CTime later(2025, 12, 31, 8, 0, 0);
    ASSERT_TRUE(date.SetTime(&later));
    EXPECT_EQ(TextOf(date), CString(L"2025-12-31"));
    // An invalid time is refused and the control keeps its own.
    COleDateTime invalid;
    invalid.SetStatus(COleDateTime::invalid);
    EXPECT_FALSE(date.SetTime(invalid));
    // The cast picks the CTime overload, as a bare null pointer would not say which is meant. A
    // null time asks for the "no date" state.
    EXPECT_FALSE(date.SetTime(static_cast<const CTime*>(nullptr)));  // no "none" without DTS_SHOWNONE
    EXPECT_EQ(TextOf(date), CString(L"2025-12-31"));
}

// A page exchanging a date, a time and an address with its controls.
class CSchedulePage : public CWnd {
public:
    COleDateTime m_day;
    CTime m_start;
    DWORD m_address = 0;

protected:
    // One function serves both directions: UpdateData(FALSE) fills the controls from the members
    // and UpdateData(TRUE) reads them back. The ids 1, 2 and 3 must match those the controls are
    // created with.
    void DoDataExchange(CDataExchange* pDX) override {
        DDX_DateTimeCtrl(pDX, 1, m_day);
        DDX_DateTimeCtrl(pDX, 2, m_start);
        DDX_IPAddress(pDX, 3, m_address);
    }
};

TEST_F(CommonControlsTest, DatesTimesAndAddressesExchangeWithTheirControls) {
    CSchedulePage page;
    ASSERT_TRUE(page.CreateEx(0, nullptr, L"", WS_CHILD | WS_VISIBLE, 0, 0, 400, 100, parent_.m_hWnd, 0));
    CDateTimeCtrl day, start;
    CIPAddressCtrl address;
    ASSERT_TRUE(day.Create(WS_CHILD | WS_VISIBLE | DTS_SHORTDATEFORMAT, CRect(0, 0, 120, 22), &page, 1));
    ASSERT_TRUE(start.Create(WS_CHILD | WS_VISIBLE | DTS_TIMEFORMAT, CRect(130, 0, 230, 22), &page, 2));
    ASSERT_TRUE(address.Create(WS_CHILD | WS_VISIBLE, CRect(240, 0, 390, 22), &page, 3));

    // Into the controls.
    page.m_day = COleDateTime(2024, 2, 29, 0, 0, 0);
    page.m_start = CTime(2024, 1, 1, 23, 59, 58);
    // The first field is the highest byte: C0 is 192, A8 is 168, 01 is 1 and 40 is 64.
    page.m_address = 0xC0A80140;  // 192.168.1.64
    ASSERT_TRUE(page.UpdateData(FALSE));
    EXPECT_EQ(TextOf(day), CString(L"2024-02-29"));
    EXPECT_EQ(TextOf(start), CString(L"23:59:58"));
    BYTE a = 0, b = 0, c = 0, d = 0;
    // The result is the number of fields that are filled in, so 4 means a complete address and 0 a
    // blank one.
    EXPECT_EQ(address.GetAddress(a, b, c, d), 4);
    EXPECT_EQ(std::vector<int>({a, b, c, d}), std::vector<int>({192, 168, 1, 64}));

    // Values that are not times leave the pickers as they were.
    page.m_day.SetStatus(COleDateTime::invalid);
    page.m_start = CTime(-1);
    ASSERT_TRUE(page.UpdateData(FALSE));
    EXPECT_EQ(TextOf(day), CString(L"2024-02-29"));
    EXPECT_EQ(TextOf(start), CString(L"23:59:58"));

    // Back from what the user set, through the controls' own messages.
    ASSERT_TRUE(day.SetTime(COleDateTime(1999, 12, 31, 6, 7, 8)));
    const CTime noon(2030, 6, 15, 12, 0, 1);
    ASSERT_TRUE(start.SetTime(&noon));
    address.SetAddress(10, 0, 0, 255);
    ASSERT_TRUE(page.UpdateData(TRUE));
    // The picker shows only the date, yet the time 6:07:08 is still part of the value exchanged.
    EXPECT_EQ(page.m_day, COleDateTime(1999, 12, 31, 6, 7, 8));
    EXPECT_EQ(page.m_start, noon);
    EXPECT_EQ(page.m_address, 0x0A0000FFu);

    // A blank address saves as 0.
    address.ClearAddress();
    ASSERT_TRUE(page.UpdateData(TRUE));
    EXPECT_EQ(page.m_address, 0u);
    page.DestroyWindow();
}

TEST_F(CommonControlsTest, AddressesTabsAndSliders) {
    CIPAddressCtrl ip;
    ASSERT_TRUE(ip.Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 150, 32), &parent_, 1502));
    EXPECT_TRUE(ip.IsBlank());
    ip.SetAddress(192, 168, 0, 10);
    BYTE a = 0, b = 0, c = 0, d = 0;
    EXPECT_EQ(ip.GetAddress(a, b, c, d), 4);
    EXPECT_EQ(std::vector<int>({a, b, c, d}), std::vector<int>({192, 168, 0, 10}));
    ip.ClearAddress();
    // Starts at 1 so that the 0 checked below must have been written by the call.
    DWORD address = 1;
    EXPECT_EQ(ip.GetAddress(address), 0);
    EXPECT_EQ(address, 0u);

    CTabCtrl tabs;
    ASSERT_TRUE(tabs.Create(WS_CHILD | WS_VISIBLE, CRect(10, 40, 300, 200), &parent_, 1503));
    EXPECT_EQ(tabs.InsertItem(0, L"One"), 0);
    EXPECT_EQ(tabs.InsertItem(1, L"Two"), 1);
    // SetCurSel returns the tab selected before. The 0 shows that the first tab was already
    // selected without the test choosing it.
    EXPECT_EQ(tabs.SetCurSel(1), 0);
    EXPECT_EQ(tabs.GetCurSel(), 1);
    CRect page(0, 0, 290, 160);
    // FALSE turns the control's whole rectangle into the area left for a page, which therefore has
    // to begin below the tab labels.
    tabs.AdjustRect(FALSE, &page);
    CRect second;
    ASSERT_TRUE(tabs.GetItemRect(1, &second));
    EXPECT_GT(page.top, second.bottom);

    CSliderCtrl slider;
    ASSERT_TRUE(slider.Create(WS_CHILD | WS_VISIBLE | TBS_HORZ, CRect(10, 210, 200, 240), &parent_, 1504));
    slider.SetRange(0, 255);
    // Beyond the range of 0 to 255, so the position is held at 255.
    slider.SetPos(300);
    EXPECT_EQ(slider.GetPos(), 255);
    int low = -1, high = -1;
    slider.GetRange(low, high);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 255);
}

TEST_F(CommonControlsTest, ATooltipForAWholeWindowShowsOnRelayedMoves) {
    AdvancingClock clock;
    CButton button;
    ASSERT_TRUE(
        button.Create(L"Play", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(10, 10, 90, 34), &parent_, 1505));
    CToolTipCtrl tip;
    ASSERT_TRUE(tip.Create(&parent_, TTS_ALWAYSTIP));
    ASSERT_TRUE(tip.AddTool(&button, L"Play the channel"));
    EXPECT_EQ(tip.GetToolCount(), 1);
    tip.SetMaxTipWidth(600);
    tip.SetDelayTime(TTDT_AUTOPOP, 4000);
    EXPECT_EQ(tip.GetDelayTime(TTDT_AUTOPOP), 4000);
    // Built by hand, because the tip learns of the mouse only from messages relayed to it. The
    // message is never dispatched to the button.
    MSG move{button.m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5), 0, {}};
    tip.RelayEvent(&move);
    // Waits on the advancing clock until the tip shows (the initial delay).
    for (int i = 0; i < 1000 && !tip.IsWindowVisible(); ++i) {
        MSG msg;
        // Ends the wait on WM_QUIT (0) and on an error (-1). Together with the limit of 1000
        // messages, a tip that never shows makes the test fail instead of hang.
        if (::GetMessage(&msg, 0, 0, 0) <= 0) break;
        ::DispatchMessage(&msg);
    }
    EXPECT_TRUE(tip.IsWindowVisible());
    tip.UpdateTipText(L"Stop", &button);
    tip.Activate(FALSE);
    EXPECT_FALSE(tip.IsWindowVisible());
    tip.DestroyWindow();
}

TEST_F(CommonControlsTest, AToolBarInARebarBand) {
    CReBarCtrl rebar;
    ASSERT_TRUE(
        rebar.Create(WS_CHILD | WS_VISIBLE | RBS_BANDBORDERS, CRect(0, 0, 400, 10), &parent_, 0xE804));
    CToolBarCtrl bar;
    ASSERT_TRUE(bar.Create(WS_CHILD | WS_VISIBLE | TBSTYLE_FLAT | CCS_NOPARENTALIGN | CCS_NORESIZE,
                           CRect(0, 0, 300, 32), &parent_, 1506));
    // Must come before the buttons are added: the toolbar needs the structure's size to step
    // through the array.
    bar.SetButtonStructSize(sizeof(TBBUTTON));
    bar.SetBitmapSize(CSize(32, 32));
    bar.SetButtonSize(CSize(39, 39));
    // Only the second button has the check style, and only it is checked below; the first must
    // stay unchecked.
    TBBUTTON buttons[2];
    buttons[0].idCommand = 301;
    buttons[0].fsState = TBSTATE_ENABLED;
    buttons[1].idCommand = 302;
    buttons[1].fsState = TBSTATE_ENABLED;
    buttons[1].fsStyle = TBSTYLE_CHECK;
    ASSERT_TRUE(bar.AddButtons(2, buttons));
    EXPECT_EQ(bar.GetButtonSize(), CSize(39, 39));
    EXPECT_TRUE(bar.CheckButton(302));
    EXPECT_TRUE(bar.IsButtonChecked(302));
    EXPECT_FALSE(bar.IsButtonChecked(301));
    EXPECT_EQ(bar.CommandToIndex(302), 1);
    TBBUTTONINFO info;
    // The mask names the fields that count, so only the width changes. The first button becomes 60
    // wide instead of 39, and the second therefore starts at 60.
    info.dwMask = TBIF_SIZE;
    info.cx = 60;
    ASSERT_TRUE(bar.SetButtonInfo(301, &info));
    CRect second;
    ASSERT_TRUE(bar.GetItemRect(1, &second));
    EXPECT_EQ(second.left, 60);

    REBARBANDINFO band;
    band.fMask = RBBIM_STYLE | RBBIM_CHILD | RBBIM_CHILDSIZE | RBBIM_SIZE;
    band.fStyle = RBBS_GRIPPERALWAYS;
    band.hwndChild = bar.m_hWnd;
    band.cxMinChild = 100;
    band.cyMinChild = 39;
    band.cx = 200;
    // The index -1 appends the band at the end; the rebar also takes the toolbar in as the band's
    // child window.
    ASSERT_TRUE(rebar.InsertBand(static_cast<UINT>(-1), &band));
    EXPECT_EQ(rebar.GetBandCount(), 1u);
    // The bar is 4 higher than the child's minimum height: 39 gives 43, and 50 gives 54 below.
    EXPECT_EQ(rebar.GetBarHeight(), 43u);
    // With only the child-size flag set, the style, child and width given before stay as they are.
    band.fMask = RBBIM_CHILDSIZE;
    band.cyMinChild = 50;
    ASSERT_TRUE(rebar.SetBandInfo(0, &band));
    EXPECT_EQ(rebar.GetBarHeight(), 54u);
    // There is one band, at index 0, so index 1 is refused.
    EXPECT_FALSE(rebar.SetBandInfo(1, &band));
}

}  // namespace
}  // namespace px::mfc::test
