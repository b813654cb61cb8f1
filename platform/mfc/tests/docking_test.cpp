// Docking: frames laid out like the programs' main frames, the dock bars' row arrays and their
// insertion rule, the query layout, bars leaving with their windows, and drags with the mouse.
#include <algorithm>

#include "px_mfc_testing/docking.h"
#include "winclock.h"

namespace px::mfc::test {
namespace {

TEST_F(OstrelFrameTest, BarsAndViewTakeTheirPlaces) {
    const int top = barHeight_;
    ASSERT_GT(top, 30);
    // The bottom row is 200 high from -2: the dock is 198; the left column 260 wide from -2: 258.
    struct Expected {
        const char* name;
        CWnd* wnd;
        CRect rect;
    };
    const Expected expected[] = {
        {"rebar", &reBar_, CRect(0, 0, 1000, top)},
        {"top dock", Dock(AFX_IDW_DOCKBAR_TOP), CRect(0, top, 1000, top)},
        {"bottom dock", Dock(AFX_IDW_DOCKBAR_BOTTOM), CRect(0, 502, 1000, 700)},
        {"left dock", Dock(AFX_IDW_DOCKBAR_LEFT), CRect(0, top, 258, 502)},
        {"right dock", Dock(AFX_IDW_DOCKBAR_RIGHT), CRect(1000, top, 1000, 502)},
        {"view", &view_, CRect(258, top, 1000, 502)},
        // Docked at (0, 200) on the screen while the dock bar still stood at the client's top
        // (80): 120 down in it; the second follows with a 2-px overlap.
        {"left top", &leftTop_, CRect(-2, 120, 258, 220)},
        {"left below", &leftBelow_, CRect(-2, 218, 258, 318)},
        {"bottom", &bottom_, CRect(0, -2, 100, 198)},
    };
    for (const Expected& e : expected) {
        ASSERT_NE(e.wnd, nullptr) << e.name;
        EXPECT_EQ(InParent(e.wnd), e.rect) << e.name;
    }
    EXPECT_EQ(Entries(Dock(AFX_IDW_DOCKBAR_LEFT)), (std::vector<int>{0, kLeftTop, kLeftBelow, 0}));
    EXPECT_EQ(Entries(Dock(AFX_IDW_DOCKBAR_BOTTOM)), (std::vector<int>{0, kBottom, 0}));
    // The dock bars ask for the row layout with length -1 and never stretch.
    for (const CTestBar* bar : {&leftTop_, &leftBelow_, &bottom_}) {
        ASSERT_FALSE(bar->Asked().empty());
        for (const CTestBar::Ask& ask : bar->Asked()) {
            EXPECT_EQ(ask.mode & LM_STRETCH, 0u);
            EXPECT_EQ(ask.length, -1);
        }
    }
    EXPECT_EQ(leftTop_.Asked().back().mode, LM_VERTDOCK);
    EXPECT_EQ(bottom_.Asked().back().mode, LM_HORZ | LM_HORZDOCK);
}

TEST_F(OstrelFrameTest, SecondLayoutMovesNothing) {
    const auto before = Snapshot(frame_->m_hWnd);
    const int moves = leftTop_.Moves() + leftBelow_.Moves() + bottom_.Moves();
    frame_->RecalcLayout();
    EXPECT_EQ(Snapshot(frame_->m_hWnd), before);
    EXPECT_EQ(leftTop_.Moves() + leftBelow_.Moves() + bottom_.Moves(), moves);
    EXPECT_EQ(frame_->m_nIdleFlags & CFrameWnd::idleLayout, 0u);
}

TEST_F(OstrelFrameTest, QueryLayoutMovesNothing) {
    const auto before = Snapshot(frame_->m_hWnd);
    CRect rest;
    frame_->RepositionBars(0, 0xFFFF, AFX_IDW_PANE_FIRST, reposQuery, &rest);
    EXPECT_EQ(rest, InParent(&view_));

    // A hide asked for the next layout counts in the query but stays pending.
    frame_->ShowControlBar(&bottom_, FALSE, TRUE);
    frame_->RepositionBars(0, 0xFFFF, AFX_IDW_PANE_FIRST, reposQuery, &rest);
    EXPECT_EQ(rest, CRect(258, barHeight_, 1000, 700));
    EXPECT_EQ(Snapshot(frame_->m_hWnd), before);
    EXPECT_NE(bottom_.m_nStateFlags & CControlBar::delayHide, 0u);
    EXPECT_FALSE(bottom_.IsVisible());

    frame_->RecalcLayout();
    EXPECT_FALSE(bottom_.GetStyle() & WS_VISIBLE);
    EXPECT_EQ(InParent(&view_), CRect(258, barHeight_, 1000, 700));
}

// The rule that places a bar docked at a rectangle: the rectangle's middle across the dock picks
// the column (a new one before or after), its top the place in the column, after an equal one.
TEST_F(OstrelFrameTest, DockingAtARectanglePicksColumnAndPlace) {
    struct Case {
        const char* name;
        CRect screen;
        std::vector<int> entries;
    };
    // The left bars stand at 120 and 218 in their dock, 242 and 340 on the screen, their column at
    // 98..358.
    CRect leftTopRect;
    leftTop_.GetWindowRect(&leftTopRect);
    const Case cases[] = {
        {"same rectangle: after the equal bar", leftTopRect, {0, kLeftTop, kBottom, kLeftBelow, 0}},
        {"between the two", CRect(0, 290, 200, 390), {0, kLeftTop, kBottom, kLeftBelow, 0}},
        {"above the first", CRect(0, 150, 200, 250), {0, kBottom, kLeftTop, kLeftBelow, 0}},
        {"below both", CRect(0, 450, 200, 550), {0, kLeftTop, kLeftBelow, kBottom, 0}},
        {"beyond the column", CRect(300, 300, 500, 400), {0, kLeftTop, kLeftBelow, 0, kBottom, 0}},
        {"before the column", CRect(-300, 300, -100, 400), {0, kBottom, 0, kLeftTop, kLeftBelow, 0}},
    };
    for (const Case& c : cases) {
        frame_->DockControlBar(&bottom_, AFX_IDW_DOCKBAR_LEFT, &c.screen);
        EXPECT_EQ(Entries(Dock(AFX_IDW_DOCKBAR_LEFT)), c.entries) << c.name;
        EXPECT_EQ(Entries(Dock(AFX_IDW_DOCKBAR_BOTTOM)), (std::vector<int>{0}));
        frame_->DockControlBar(&bottom_, AFX_IDW_DOCKBAR_BOTTOM);
        frame_->RecalcLayout();
    }
}

// Restoring the layout docks the first bar at the same rectangle again, now that the dock bar
// stands below the rebar: it keeps its place in the column, moves to the rectangle, and the bar
// below it stays where it is.
TEST_F(OstrelFrameTest, RestoringTheLayoutDocksTheFirstBarAgain) {
    const auto before = Snapshot(frame_->m_hWnd);
    frame_->DockControlBar(&leftTop_, AFX_IDW_DOCKBAR_LEFT, &kLeftRect);
    frame_->RecalcLayout();
    EXPECT_EQ(Entries(Dock(AFX_IDW_DOCKBAR_LEFT)), (std::vector<int>{0, kLeftTop, kLeftBelow, 0}));
    EXPECT_EQ(InParent(&leftTop_), CRect(-2, 200 - 80 - barHeight_, 258, 300 - 80 - barHeight_));
    EXPECT_EQ(InParent(&leftBelow_), CRect(-2, 218, 258, 318));
    auto after = Snapshot(frame_->m_hWnd);
    after.erase(leftTop_.m_hWnd);
    auto expected = before;
    expected.erase(leftTop_.m_hWnd);
    EXPECT_EQ(after, expected);
    const auto restored = Snapshot(frame_->m_hWnd);
    frame_->RecalcLayout();
    EXPECT_EQ(Snapshot(frame_->m_hWnd), restored);
}

// A bar whose row is too long breaks it before itself while the dock bar measures it (once);
// the dock bar lays the new row out in the same pass, the bar measured again as its first.
class CRowBreakingBar : public CTestBar {
public:
    using CTestBar::CTestBar;
    CSize CalcDynamicLayout(int nLength, DWORD dwMode) override {
        if (nLength == -1 && breakOnce_ && m_pDockBar) {
            breakOnce_ = false;
            m_pDockBar->m_arrBars.InsertAt(m_pDockBar->FindBar(this), static_cast<void*>(nullptr));
        }
        return CTestBar::CalcDynamicLayout(nLength, dwMode);
    }
    bool breakOnce_ = false;
};

TEST_F(OstrelFrameTest, RowBrokenWhileMeasuredIsLaidOutInTheSamePass) {
    CRowBreakingBar third(CSize(260, 100), CSize(240, 100), CSize(260, 100));
    ASSERT_TRUE(third.Create(frame_, 0xE830, L"third"));
    CRect below;
    leftTop_.GetWindowRect(&below);
    frame_->DockControlBar(&third, AFX_IDW_DOCKBAR_LEFT, &below);
    frame_->RecalcLayout();
    ASSERT_EQ(Entries(Dock(AFX_IDW_DOCKBAR_LEFT)), (std::vector<int>{0, kLeftTop, 0xE830, kLeftBelow, 0}));
    const int asked = static_cast<int>(third.Asked().size());

    third.breakOnce_ = true;
    frame_->RecalcLayout();
    EXPECT_EQ(Entries(Dock(AFX_IDW_DOCKBAR_LEFT)), (std::vector<int>{0, kLeftTop, 0, 0xE830, kLeftBelow, 0}));
    // Measured again as the first of its new column, which stands 2 px inside the first one
    // (260 wide from -2) and holds the bar below it too.
    EXPECT_EQ(static_cast<int>(third.Asked().size()), asked + 2);
    EXPECT_EQ(InParent(&leftTop_).left, -2);
    EXPECT_EQ(InParent(&third).left, 256);
    EXPECT_EQ(InParent(&leftBelow_).left, 256);
    EXPECT_EQ(InParent(&leftBelow_).top, InParent(&third).bottom - 2);
    EXPECT_EQ(InParent(Dock(AFX_IDW_DOCKBAR_LEFT)).Width(), 256 + 260);
    const auto laidOut = Snapshot(frame_->m_hWnd);
    frame_->RecalcLayout();
    EXPECT_EQ(Snapshot(frame_->m_hWnd), laidOut);
    EXPECT_EQ(frame_->m_nIdleFlags & CFrameWnd::idleLayout, 0u);
    frame_->DestroyWindow();
}

TEST_F(DockingTest, DockBarsAreMadeTopBottomLeftRight) {
    ASSERT_NO_FATAL_FAILURE(MakeFrame());
    frame_->EnableDocking(CBRS_ALIGN_ANY);
    std::vector<int> ids;
    for (CWnd* child = frame_->GetTopWindow(); child; child = child->GetNextWindow())
        ids.push_back(child->GetDlgCtrlID());
    EXPECT_EQ(ids, (std::vector<int>{AFX_IDW_DOCKBAR_TOP, AFX_IDW_DOCKBAR_BOTTOM, AFX_IDW_DOCKBAR_LEFT,
                                     AFX_IDW_DOCKBAR_RIGHT}));
    for (int id : ids) EXPECT_TRUE(Dock(id)->GetStyle() & WS_VISIBLE) << id;

    // Top and bottom bars span the width; the sides fit between them.
    CTestBar top(CSize(300, 40), CSize(40, 300), CSize(300, 40));
    CTestBar right(CSize(300, 40), CSize(80, 300), CSize(300, 40));
    ASSERT_TRUE(top.Create(frame_, 0xE810, L"top"));
    ASSERT_TRUE(right.Create(frame_, 0xE811, L"right"));
    frame_->DockControlBar(&top, AFX_IDW_DOCKBAR_TOP);
    frame_->DockControlBar(&right, AFX_IDW_DOCKBAR_RIGHT);
    frame_->RecalcLayout();
    EXPECT_EQ(InParent(Dock(AFX_IDW_DOCKBAR_TOP)), CRect(0, 0, 1000, 38));
    EXPECT_EQ(InParent(Dock(AFX_IDW_DOCKBAR_RIGHT)), CRect(922, 38, 1000, 700));
    frame_->DestroyWindow();
}

// A bar whose class maps WM_DESTROY to nothing still leaves its dock bar and frame.
class CSilentBar : public CTestBar {
public:
    CSilentBar() : CTestBar(CSize(100, 50), CSize(50, 100), CSize(100, 50)) {}
    afx_msg void OnDestroy() {}
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CSilentBar, CTestBar)
ON_WM_DESTROY()
END_MESSAGE_MAP()

TEST_F(DockingTest, BarDestroyedWhileDockedLeavesDockBarAndFrame) {
    ASSERT_NO_FATAL_FAILURE(MakeFrame());
    frame_->EnableDocking(CBRS_ALIGN_ANY);
    struct Case {
        const char* name;
        bool floated;  // left its dock for a floating frame first (a placeholder stays)
    };
    for (const Case& c : {Case{"docked", false}, Case{"placeholder left behind", true}}) {
        auto bar = std::make_unique<CSilentBar>();
        ASSERT_TRUE(bar->Create(frame_, 12345, L"New Bar"));
        frame_->DockControlBar(bar.get(), AFX_IDW_DOCKBAR_LEFT);
        if (c.floated) {
            frame_->FloatControlBar(bar.get(), CPoint(400, 400));
            frame_->DockControlBar(bar.get(), AFX_IDW_DOCKBAR_RIGHT);
        }
        ASSERT_EQ(frame_->GetControlBar(12345), bar.get()) << c.name;
        bar->DestroyWindow();
        EXPECT_EQ(frame_->GetControlBar(12345), nullptr) << c.name;
        EXPECT_FALSE(frame_->m_listControlBars.Find(bar.get())) << c.name;
        EXPECT_EQ(bar->m_pDockBar, nullptr) << c.name;
        for (UINT side : {AFX_IDW_DOCKBAR_LEFT, AFX_IDW_DOCKBAR_RIGHT})
            EXPECT_EQ(Entries(Dock(side)), (std::vector<int>{0})) << c.name;
    }
    // The object going while its window lives takes the window along, and leaves as well.
    auto bar = std::make_unique<CSilentBar>();
    ASSERT_TRUE(bar->Create(frame_, 12345, L"New Bar"));
    frame_->DockControlBar(bar.get(), AFX_IDW_DOCKBAR_TOP);
    bar.reset();
    EXPECT_EQ(Entries(Dock(AFX_IDW_DOCKBAR_TOP)), (std::vector<int>{0}));
    EXPECT_EQ(frame_->GetControlBar(12345), nullptr);
}

// The tool bar in the rebar: its buttons' commands reach the frame through the rebar, the
// frame's handlers decide the buttons' states at idle, and its tips come back reflected.
class CTipBar : public CToolBar {
public:
    afx_msg void OnGetInfoTip(NMHDR* pNMHDR, LRESULT* pResult) {
        auto* tip = reinterpret_cast<NMTBGETINFOTIPW*>(pNMHDR);
        wcsncpy(tip->pszText, tip->iItem == static_cast<int>(kCmdOpen) ? L"Open a device" : L"?",
                tip->cchTextMax);
        *pResult = 0;
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CTipBar, CToolBar)
ON_NOTIFY_REFLECT(TBN_GETINFOTIPW, &CTipBar::OnGetInfoTip)
END_MESSAGE_MAP()

TEST_F(OstrelFrameTest, ToolBarButtonsReachTheFrameThroughTheRebar) {
    frame_->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, TRUE);
    CToolBarCtrl& control = toolBar_.GetToolBarCtrl();
    EXPECT_TRUE(control.IsButtonEnabled(kCmdOpen));
    EXPECT_FALSE(control.IsButtonEnabled(kCmdSave));

    CRect button;
    toolBar_.GetItemRect(toolBar_.CommandToIndex(kCmdOpen), &button);
    px::win::InjectMouse(toolBar_.m_hWnd, button.CenterPoint().x, button.CenterPoint().y, WM_LBUTTONDOWN);
    px::win::InjectMouse(toolBar_.m_hWnd, button.CenterPoint().x, button.CenterPoint().y, WM_LBUTTONUP);
    Pump();
    EXPECT_EQ(Calls().Lines(), (std::vector<std::string>{"open"}));
}

TEST_F(DockingTest, ResourceToolBarHasItsButtonsAndImages) {
    ASSERT_NO_FATAL_FAILURE(MakeFrame());
    CToolBar toolBar;
    ASSERT_TRUE(toolBar.CreateEx(frame_));
    ASSERT_TRUE(toolBar.LoadToolBar(128));
    struct Button {
        UINT id;
        UINT style;
        int image;
    };
    const Button expected[] = {
        {kCmdOpen, TBSTYLE_BUTTON, 0}, {ID_SEPARATOR, TBSTYLE_SEP, 0}, {kCmdSave, TBSTYLE_BUTTON, 1}};
    ASSERT_EQ(toolBar.GetToolBarCtrl().GetButtonCount(), 3);
    for (int i = 0; i < 3; ++i) {
        UINT id = 0, style = 0;
        int image = -1;
        toolBar.GetButtonInfo(i, id, style, image);
        EXPECT_EQ(id, expected[i].id) << i;
        EXPECT_EQ(style & 0xFF, expected[i].style) << i;
        if (id != ID_SEPARATOR) {
            EXPECT_EQ(image, expected[i].image) << i;
        }
    }
    EXPECT_EQ(toolBar.CommandToIndex(kCmdSave), 2);
    EXPECT_EQ(toolBar.GetToolBarCtrl().GetImageList()->GetImageCount(), 2);
    EXPECT_FALSE(toolBar.LoadToolBar(129));
    frame_->DestroyWindow();
}

TEST_F(DockingTest, ToolBarTipsComeBackReflectedThroughTheRebar) {
    ASSERT_NO_FATAL_FAILURE(MakeFrame());
    CTipBar toolBar;
    CReBar reBar;
    ASSERT_TRUE(
        toolBar.CreateEx(frame_, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP | CBRS_TOOLTIPS));
    EXPECT_TRUE(toolBar.GetStyle() & TBSTYLE_TOOLTIPS);
    const UINT buttons[] = {kCmdOpen};
    ASSERT_TRUE(toolBar.SetButtons(buttons, 1));
    ASSERT_TRUE(reBar.Create(frame_));
    ASSERT_TRUE(reBar.AddBar(&toolBar));
    EXPECT_EQ(toolBar.GetParent(), &reBar);

    wchar_t text[64] = L"";
    NMTBGETINFOTIPW tip;
    tip.hdr.hwndFrom = toolBar.m_hWnd;
    tip.hdr.idFrom = AFX_IDW_TOOLBAR;
    tip.hdr.code = TBN_GETINFOTIPW;
    tip.pszText = text;
    tip.cchTextMax = 64;
    tip.iItem = static_cast<int>(kCmdOpen);
    reBar.SendMessage(WM_NOTIFY, AFX_IDW_TOOLBAR, reinterpret_cast<LPARAM>(&tip));
    EXPECT_STREQ(text, L"Open a device");

    // Hovering the button for the tip's delay shows it: the control answers its own tooltip's
    // question with that text (the bar does not pass it on to its owner).
    px::VirtualClock clock;
    px::ScopedClock useClock(clock);
    frame_->ShowWindow(SW_SHOW);
    frame_->RecalcLayout();
    Pump();
    const HWND tipWindow = toolBar.GetToolBarCtrl().GetToolTips()->GetSafeHwnd();
    ASSERT_TRUE(tipWindow);
    CRect button;
    toolBar.GetItemRect(toolBar.CommandToIndex(kCmdOpen), &button);
    px::win::InjectMouse(toolBar.m_hWnd, button.CenterPoint().x, button.CenterPoint().y, WM_MOUSEMOVE);
    Pump();
    clock.Advance(::GetDoubleClickTime());
    Pump();
    ASSERT_TRUE(::IsWindowVisible(tipWindow));
    CRect shown;
    ::GetWindowRect(tipWindow, &shown);
    CClientDC measure(&toolBar);
    measure.SelectStockObject(DEFAULT_GUI_FONT);
    EXPECT_GE(shown.Width(), measure.GetTextExtent(L"Open a device").cx);
    frame_->DestroyWindow();
}

// The playback program's frame: two bars, a hidden status bar the View command shows.
class BrindleFrameTest : public DockingTest {
protected:
    void SetUp() override {
        DockingTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(MakeFrame());
        ASSERT_NO_FATAL_FAILURE(MakeView());
        ASSERT_TRUE(statusBar_.Create(frame_));
        const UINT indicators[] = {ID_SEPARATOR};
        statusBar_.SetIndicators(indicators, 1);
        statusBar_.ShowWindow(SW_HIDE);
        frame_->EnableDocking(CBRS_ALIGN_ANY);
        ASSERT_TRUE(list_.Create(frame_, 123, L"Files"));
        ASSERT_TRUE(channels_.Create(frame_, 124, L"Channels"));
        frame_->DockControlBar(&list_, AFX_IDW_DOCKBAR_LEFT);
        frame_->DockControlBar(&channels_, AFX_IDW_DOCKBAR_RIGHT);
        frame_->RecalcLayout();
    }
    CStatusBar statusBar_;
    CTestBar list_{CSize(300, 150), CSize(220, 300), CSize(220, 300)};
    CTestBar channels_{CSize(300, 150), CSize(180, 300), CSize(180, 300)};
};

TEST_F(BrindleFrameTest, BarsAndViewTakeTheirPlacesOnce) {
    EXPECT_EQ(InParent(Dock(AFX_IDW_DOCKBAR_LEFT)), CRect(0, 0, 218, 700));
    EXPECT_EQ(InParent(Dock(AFX_IDW_DOCKBAR_RIGHT)), CRect(822, 0, 1000, 700));
    EXPECT_EQ(InParent(&list_), CRect(-2, 0, 218, 300));
    EXPECT_EQ(InParent(&channels_), CRect(-2, 0, 178, 300));
    EXPECT_EQ(InParent(&view_), CRect(218, 0, 822, 700));
    const auto before = Snapshot(frame_->m_hWnd);
    const int moves = list_.Moves() + channels_.Moves();
    frame_->RecalcLayout();
    EXPECT_EQ(Snapshot(frame_->m_hWnd), before);
    EXPECT_EQ(list_.Moves() + channels_.Moves(), moves);
    EXPECT_EQ(frame_->m_nIdleFlags & CFrameWnd::idleLayout, 0u);
}

TEST_F(BrindleFrameTest, ViewCommandShowsAndHidesTheStatusBar) {
    CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    menu.AppendMenu(MF_STRING, AFX_IDW_STATUS_BAR, L"Status bar");
    menu.AppendMenu(MF_STRING, AFX_IDW_REBAR, L"Rebar (none)");
    const int statusHeight = statusBar_.CalcFixedLayout(TRUE, TRUE).cy;
    struct Step {
        bool shown;
        CRect view;
    };
    for (const Step& step :
         {Step{true, CRect(218, 0, 822, 700 - statusHeight)}, Step{false, CRect(218, 0, 822, 700)}}) {
        frame_->SendMessage(WM_COMMAND, AFX_IDW_STATUS_BAR);
        EXPECT_EQ(statusBar_.IsWindowVisible() != FALSE, step.shown);
        EXPECT_EQ(InParent(&view_), step.view);
        px::mfc::UpdateMenuCommands(frame_, menu.m_hMenu, TRUE);
        EXPECT_EQ((menu.GetMenuState(AFX_IDW_STATUS_BAR, MF_BYCOMMAND) & MF_CHECKED) != 0, step.shown);
        EXPECT_TRUE(menu.GetMenuState(AFX_IDW_REBAR, MF_BYCOMMAND) & MF_GRAYED);
    }
}

// Along a horizontal dock the same rule runs on the other axis: rows by the rectangle's
// vertical middle, places by its left edge.
TEST_F(BrindleFrameTest, DockingAtTheBottomOrdersRowsAndPlaces) {
    CTestBar first(CSize(200, 60), CSize(60, 200), CSize(200, 60));
    CTestBar second(CSize(200, 60), CSize(60, 200), CSize(200, 60));
    ASSERT_TRUE(first.Create(frame_, 0xE820, L"first"));
    ASSERT_TRUE(second.Create(frame_, 0xE821, L"second"));
    const CPoint origin = Client(0, 640);  // where the bottom row will stand
    CRect at(origin + CPoint(400, 0), CSize(200, 60));
    frame_->DockControlBar(&first, AFX_IDW_DOCKBAR_BOTTOM, &at);
    frame_->RecalcLayout();
    CDockBar* bottom = Dock(AFX_IDW_DOCKBAR_BOTTOM);
    CRect row;
    first.GetWindowRect(&row);
    struct Case {
        const char* name;
        CRect screen;
        std::vector<int> entries;
    };
    const Case cases[] = {
        {"left of it", CRect(CPoint(row.left - 300, row.top), CSize(200, 60)), {0, 0xE821, 0xE820, 0}},
        {"right of it", CRect(CPoint(row.left + 10, row.top), CSize(200, 60)), {0, 0xE820, 0xE821, 0}},
        {"above the row", CRect(CPoint(row.left, row.top - 70), CSize(200, 60)), {0, 0xE821, 0, 0xE820, 0}},
        {"below the row", CRect(CPoint(row.left, row.bottom + 5), CSize(200, 60)), {0, 0xE820, 0, 0xE821, 0}},
    };
    for (const Case& c : cases) {
        frame_->DockControlBar(&second, AFX_IDW_DOCKBAR_BOTTOM, &c.screen);
        EXPECT_EQ(Entries(bottom), c.entries) << c.name;
        frame_->DockControlBar(&second, AFX_IDW_DOCKBAR_TOP);
        EXPECT_EQ(Entries(bottom), (std::vector<int>{0, 0xE820, 0})) << c.name;
    }
    frame_->DestroyWindow();
}

}  // namespace
}  // namespace px::mfc::test
