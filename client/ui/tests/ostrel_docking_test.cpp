// Ostrel's docking frame end to end: an auto-hide frame with a tool bar in a rebar and three page
// bars (two docked left, one at the bottom), used with the mouse as an operator does. After every
// step a second layout moves no window and leaves no delayed layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "auto_hide_frame.h"
#include "px_mfc_testing/docking.h"
#include "px_ui_testing/pixel_checks.h"
#include "winclock.h"

namespace {

using px::mfc::test::DockingTest;
using px::mfc::test::Entries;
using px::mfc::test::InParent;
using px::mfc::test::Snapshot;

constexpr UINT kLeftTop = 50000, kLeftBelow = 50001, kBottom = 50002;
// A step of a slide: its 5-ms timer fires at the timers' shortest period.
constexpr uint64_t kTick = USER_TIMER_MINIMUM;

// A page: a plain child window.
struct Page {
    CWnd wnd;
    BOOL Create(CWnd* parent, LPCTSTR text) {
        return wnd.Create(nullptr, text, WS_CHILD, CRect(0, 0, 10, 10), parent, 0);
    }
};

class OstrelDockingTest : public DockingTest {
protected:
    void SetUp() override {
        DockingTest::SetUp();
        auto* frame = new CAutoHideFrame;
        frame_ = frame_ahf_ = frame;
        CRect rect(100, 80, 1100, 780);
        ::AdjustWindowRectEx(&rect, WS_OVERLAPPEDWINDOW, FALSE, 0);
        ASSERT_TRUE(frame->Create(nullptr, L"Frame", WS_OVERLAPPEDWINDOW, rect));
        frameHwnd_ = frame->m_hWnd;
        frame->ShowWindow(SW_SHOW);
        ASSERT_NO_FATAL_FAILURE(MakeView());
        ASSERT_TRUE(toolBar_.CreateEx(frame, TBSTYLE_FLAT,
                                      WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP | CBRS_TOOLTIPS | CBRS_FLYBY));
        const UINT buttons[] = {px::mfc::test::kCmdOpen, ID_SEPARATOR, px::mfc::test::kCmdSave};
        ASSERT_TRUE(toolBar_.SetButtons(buttons, 3));
        ASSERT_TRUE(reBar_.Create(frame));
        ASSERT_TRUE(reBar_.AddBar(&toolBar_, nullptr, nullptr, RBBS_GRIPPERALWAYS | RBBS_FIXEDBMP));
        ASSERT_TRUE(frame->EnableDocking(CBRS_ALIGN_ANY));

        const struct {
            CDockPageBar* bar;
            UINT id;
            CSize size;
            Page* page;
            LPCTSTR caption;
        } bars[] = {{&leftTop_, kLeftTop, CSize(260, 100), &ptz_, L"PTZ"},
                    {&leftBelow_, kLeftBelow, CSize(260, 100), &devices_, L"Devices"},
                    {&bottom_, kBottom, CSize(100, 200), &log_, L"Log"}};
        for (const auto& b : bars) {
            ASSERT_TRUE(b.bar->Create(L"", frame, b.size, TRUE, b.id,
                                      WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM));
            b.bar->SetBarStyle(b.bar->GetBarStyle() | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC);
            b.bar->EnableDocking(CBRS_ALIGN_ANY);
            ASSERT_TRUE(b.page->Create(frame, b.caption));
            b.bar->AddPage(&b.page->wnd, b.caption, 0);
        }
        frame->DockControlBar(&leftTop_, AFX_IDW_DOCKBAR_LEFT, &kLeftRect);
        frame->DockControlBar(&leftBelow_, AFX_IDW_DOCKBAR_LEFT, &kLeftRect);
        frame->DockControlBar(&bottom_, AFX_IDW_DOCKBAR_BOTTOM);
        for (CDockPageBar* bar : {&leftTop_, &leftBelow_, &bottom_}) frame->ShowControlBar(bar, TRUE, FALSE);
        frame->RecalcLayout();
        Pump();
    }

    // What the idle time does after input: the delayed layouts.
    void Idle() {
        Pump();
        frame_->SendMessage(WM_IDLEUPDATECMDUI, TRUE);
        Pump();
    }
    void DragBar(CWnd* from, CPoint press, std::initializer_list<CPoint> screenPoints) {
        Drag(from, press, screenPoints);
        Idle();
    }
    void DoubleClickBar(CWnd* on, CPoint at) {
        DoubleClick(on, at);
        Idle();
    }

    // A second layout moves nothing and leaves no delayed layout.
    void ExpectSettled(const char* step) {
        Idle();
        const auto before = Snapshot(frameHwnd_);
        frame_->RecalcLayout();
        Pump();
        EXPECT_TRUE(Snapshot(frameHwnd_) == before) << step;
        EXPECT_EQ(frame_->m_nIdleFlags & CFrameWnd::idleLayout, 0u) << step;
    }

    // A point given in the bar's window coordinates, in its client coordinates (the caption and
    // the edges are above and beside the client area).
    static CPoint FromWindow(CWnd* bar, CPoint at) {
        CRect window;
        bar->GetWindowRect(&window);
        CPoint screen = window.TopLeft() + at;
        bar->ScreenToClient(&screen);
        return screen;
    }
    static CRect Window(CWnd* wnd) {
        CRect rect;
        wnd->GetWindowRect(&rect);
        return rect;
    }
    CRect View() { return InParent(&view_); }
    CAutoHideBar* EdgeBar(UINT id) { return static_cast<CAutoHideBar*>(frame_->GetControlBar(id)); }
    void Advance(uint64_t ms) {
        clock_.Advance(ms);
        Pump();
    }

    static constexpr RECT kLeftRect{0, 200, 200, 300};
    CAutoHideFrame* frame_ahf_ = nullptr;
    CToolBar toolBar_;
    CReBar reBar_;
    CDockPageBar leftTop_, leftBelow_, bottom_;
    Page ptz_, devices_, log_;
    px::VirtualClock clock_;
    px::ScopedClock scopedClock_{clock_};
};

TEST_F(OstrelDockingTest, BarsAndViewArePinned) {
    // Left column: two bars dividing the dock's 472 px, 2 px overlapping; the bottom bar across.
    EXPECT_EQ(InParent(&leftTop_), CRect(-2, -2, 258, 235));
    EXPECT_EQ(InParent(&leftBelow_), CRect(-2, 233, 258, 470));
    EXPECT_EQ(InParent(&bottom_), CRect(0, -2, 1002, 198));
    EXPECT_EQ(View(), CRect(258, 26, 1000, 502));
    EXPECT_EQ(Entries(Dock(AFX_IDW_DOCKBAR_LEFT)), (std::vector<int>{0, 50000, 50001, 0}));
    // No bar pinned: the edge bars take no room.
    for (UINT id : {kEdgeBarTop, kEdgeBarBottom, kEdgeBarLeft, kEdgeBarRight}) {
        ASSERT_NE(EdgeBar(id), nullptr);
        EXPECT_FALSE(EdgeBar(id)->IsWindowVisible()) << id;
    }
    ExpectSettled("pinned");
}

TEST_F(OstrelDockingTest, EdgeDragsResizeTheLeftRow) {
    // The right edge changes the row's thickness: down to the row's minimum, up to the view's
    // room less 2.
    for (int delta : {80, 5000, -5000, 30}) {
        const int thickness = leftTop_.m_sizeVert.cx;
        const int expected = std::clamp(thickness + delta, 60, thickness + View().Width() - 2);
        const CRect window = Window(&leftTop_);
        const CPoint edge(window.right - 3, window.top + 100);
        DragBar(&leftTop_, FromWindow(&leftTop_, edge - window.TopLeft()),
                {edge + CPoint(delta / 2, 0), edge + CPoint(delta, 0)});
        EXPECT_EQ(leftTop_.m_sizeVert.cx, expected) << delta;
        EXPECT_EQ(leftBelow_.m_sizeVert.cx, expected) << delta;
        EXPECT_EQ(InParent(&leftTop_).Width(), expected) << delta;
        EXPECT_EQ(View().left, expected - 2) << delta;
        ExpectSettled("thickness");
    }
}

TEST_F(OstrelDockingTest, EdgeDragBetweenBarsMovesTheBoundary) {
    // The bottom edge of the upper bar: it grows by what the lower one gives, which stops at its
    // minimum; the top edge of the lower bar moves the same boundary.
    struct Case {
        CDockPageBar* bar;
        int delta;
        int upper;
    };
    const Case cases[] = {{&leftTop_, 40, 277},
                          {&leftTop_, 1000, 474 - 60},
                          {&leftBelow_, -100, 314},
                          {&leftBelow_, -1000, 60}};
    for (const Case& c : cases) {
        const CRect window = Window(c.bar);
        const CPoint edge = c.bar == &leftTop_ ? CPoint(window.left + 100, window.bottom - 2)
                                               : CPoint(window.left + 100, window.top + 2);
        DragBar(c.bar, FromWindow(c.bar, edge - window.TopLeft()), {edge + CPoint(0, c.delta)});
        EXPECT_EQ(InParent(&leftTop_).Height(), c.upper) << c.delta;
        EXPECT_EQ(InParent(&leftTop_).Height() + InParent(&leftBelow_).Height(), 474) << c.delta;
        ExpectSettled("length");
    }
}

TEST_F(OstrelDockingTest, EdgeDragEndsWithTheRightButtonOrALostCapture) {
    const CPoint edge = FromWindow(&leftTop_, CPoint(257, 100));
    px::win::InjectMouse(leftTop_.m_hWnd, edge.x, edge.y, WM_LBUTTONDOWN);
    Pump();
    EXPECT_TRUE(g_bSizingBarTracking);
    EXPECT_EQ(::GetCapture(), leftTop_.m_hWnd);
    // Escape is no part of an edge drag; the right button ends it.
    px::win::InjectMouse(leftTop_.m_hWnd, edge.x + 30, edge.y, WM_MOUSEMOVE);
    px::win::InjectMouse(leftTop_.m_hWnd, edge.x + 30, edge.y, WM_RBUTTONDOWN);
    Pump();
    px::win::InjectMouse(frameHwnd_, 500, 300, WM_RBUTTONUP);
    px::win::InjectMouse(frameHwnd_, 500, 300, WM_LBUTTONUP);
    EXPECT_FALSE(g_bSizingBarTracking);
    EXPECT_EQ(::GetCapture(), HWND(0));
    ExpectSettled("right button");
    // The right button ends the drag with what it set.
    EXPECT_EQ(InParent(&leftTop_).Width(), 260 + 30);
    // A capture taken by another window ends the drag and stays with that window.
    const CPoint moved = FromWindow(&leftTop_, CPoint(287, 140));
    px::win::InjectMouse(leftTop_.m_hWnd, moved.x, moved.y, WM_LBUTTONDOWN);
    Pump();
    ASSERT_TRUE(g_bSizingBarTracking);
    view_.SetCapture();
    EXPECT_FALSE(g_bSizingBarTracking);
    EXPECT_EQ(::GetCapture(), view_.m_hWnd);
    ::ReleaseCapture();
    px::win::InjectMouse(frameHwnd_, 500, 300, WM_LBUTTONUP);
    ExpectSettled("capture lost");
}

// The tracker of an edge drag inverts a half-tone band of the edge's width where the edge would
// go, over the dock bar's height; moving on erases it there, releasing erases it.
TEST_F(OstrelDockingTest, EdgeDragTrackerIsInvertedWhereTheEdgeGoes) {
    const CRect frame = Window(frame_);
    const CRect bar = Window(&leftTop_);
    const CRect dock = Window(Dock(AFX_IDW_DOCKBAR_LEFT));
    // A strip across the view, right of the bar, in the frame's window coordinates.
    const RECT strip{bar.right - frame.left, dock.top - frame.top + 10, bar.right - frame.left + 120,
                     dock.bottom - frame.top - 10};
    const auto before = px::ui_testing::WindowPixels(frameHwnd_, strip);
    ASSERT_FALSE(before.empty());
    // The columns of the strip that differ from `before`; every differing pixel is inverted,
    // and in a half-tone band about half of a column's pixels are.
    const auto invertedColumns = [&](const char* step) {
        const auto now = px::ui_testing::WindowPixels(frameHwnd_, strip);
        std::vector<int> columns;
        for (int x = 0; x < now.width; ++x) {
            int inverted = 0;
            for (int y = 0; y < now.height; ++y) {
                if (now.At(x, y) == before.At(x, y)) continue;
                EXPECT_EQ(now.At(x, y), before.At(x, y) ^ 0xFFFFFFu) << step << " at " << x << "," << y;
                ++inverted;
            }
            if (inverted == 0) continue;
            EXPECT_NEAR(inverted, now.height / 2, 1) << step << " column " << x;
            columns.push_back(x);
        }
        return columns;
    };
    const auto band = [](int first, int width) {
        std::vector<int> columns(width);
        for (int i = 0; i < width; ++i) columns[i] = first + i;
        return columns;
    };
    const int edgeWidth = leftTop_.m_nEdgeWidth;
    // Pressed 3 px inside the bar's right edge: the band starts where the edge strip does.
    const CPoint press = FromWindow(&leftTop_, CPoint(bar.Width() - 3, 100));
    px::win::InjectMouse(leftTop_.m_hWnd, press.x, press.y, WM_LBUTTONDOWN);
    Pump();
    ASSERT_TRUE(g_bSizingBarTracking);
    for (const int delta : {40, 90}) {
        px::win::InjectMouse(leftTop_.m_hWnd, press.x + delta, press.y, WM_MOUSEMOVE);
        Pump();
        EXPECT_EQ(invertedColumns("moved"), band(delta - edgeWidth, edgeWidth)) << delta;
    }
    px::win::InjectMouse(leftTop_.m_hWnd, press.x + 90, press.y, WM_LBUTTONUP);
    Pump();
    EXPECT_FALSE(g_bSizingBarTracking);
    EXPECT_TRUE(invertedColumns("released").empty());
    ExpectSettled("tracked");
    EXPECT_EQ(InParent(&leftTop_).Width(), 260 + 90);
}

TEST_F(OstrelDockingTest, CaptionDragsDockWhereTheyEnd) {
    const CPoint caption = FromWindow(&bottom_, CPoint(40, 8));
    const CRect view = View();
    // Into the left strip of the view: docked left beside the column, the bar's width.
    DragBar(&bottom_, caption, {Client(view.left + 60, 200), Client(view.left + 4, 200)});
    EXPECT_EQ(bottom_.m_nDockSide, AFX_IDW_DOCKBAR_LEFT);
    EXPECT_TRUE(bottom_.IsVisible());
    ExpectSettled("left strip of the view");

    // Into the top strip of the view.
    DragBar(&bottom_, FromWindow(&bottom_, CPoint(40, 8)),
            {Client(View().CenterPoint().x, 200), Client(View().CenterPoint().x, View().top + 4)});
    EXPECT_EQ(bottom_.m_nDockSide, AFX_IDW_DOCKBAR_TOP);
    ExpectSettled("top strip of the view");

    // Into the right strip of the view: docked right.
    DragBar(&bottom_, FromWindow(&bottom_, CPoint(40, 8)),
            {Client(View().CenterPoint().x, View().CenterPoint().y),
             Client(View().right - 4, View().CenterPoint().y)});
    EXPECT_EQ(bottom_.m_nDockSide, AFX_IDW_DOCKBAR_RIGHT);
    ExpectSettled("near the right edge");

    // Onto itself: nothing changes.
    const CRect before = Window(&bottom_);
    CPoint self = Window(&bottom_).CenterPoint();
    DragBar(&bottom_, FromWindow(&bottom_, CPoint(40, 8)), {self + CPoint(0, 10), self});
    EXPECT_EQ(Window(&bottom_), before);
    EXPECT_EQ(bottom_.m_nDockSide, AFX_IDW_DOCKBAR_RIGHT);
    ExpectSettled("onto itself");
}

TEST_F(OstrelDockingTest, CaptionDragBesideAnotherPageBar) {
    // Into the right strip of the upper left bar's page area: docked left, beside it.
    const CRect target = Window(&leftTop_);
    const CPoint to(target.right - 4, target.top + 100);
    frame_->ScreenToClient(const_cast<CPoint*>(&to));
    DragBar(&bottom_, FromWindow(&bottom_, CPoint(40, 8)), {Client(600, 300), Client(to.x, to.y)});
    EXPECT_EQ(bottom_.m_nDockSide, AFX_IDW_DOCKBAR_LEFT);
    const std::vector<int> entries = Entries(Dock(AFX_IDW_DOCKBAR_LEFT));
    EXPECT_NE(std::find(entries.begin(), entries.end(), 50002), entries.end());
    ExpectSettled("beside a page bar");
}

// A bar dragged into the middle of the view floats where the cursor lets it go, also when the
// drag passed over another bar's caption or tab row on its way.
TEST_F(OstrelDockingTest, CaptionDragFloatsTheBarUnderTheCursor) {
    Page second;
    ASSERT_TRUE(second.Create(frame_, L"Second"));
    leftBelow_.AddPage(&second.wnd, L"Second", 0);
    Idle();
    const CPoint grab(60, 8);
    const CPoint drop = Client(View().CenterPoint().x, View().CenterPoint().y);
    // Where the drag passes on its way, in the lower bar's window coordinates (from its
    // bottom-left corner for the tab row).
    const struct {
        const char* path;
        std::optional<CPoint> via;
        bool fromBottom;
    } cases[] = {{"straight", std::nullopt, false},
                 {"over a caption", CPoint(80, 8), false},
                 {"over a tab row", CPoint(80, -10), true}};
    for (const auto& c : cases) {
        // Past the double-click time: the press starts a drag of its own.
        Advance(1000);
        const CRect below = Window(&leftBelow_);
        const CPoint origin = c.fromBottom ? CPoint(below.left, below.bottom) : below.TopLeft();
        const CPoint press = FromWindow(&leftTop_, grab);
        if (c.via)
            DragThrough(&leftTop_, press, {origin + *c.via, drop});
        else
            DragThrough(&leftTop_, press, {drop});
        Idle();
        ASSERT_TRUE(leftTop_.IsFloating()) << c.path;
        // The grabbed caption point is under the cursor.
        EXPECT_EQ(Window(&leftTop_).TopLeft() + grab, drop) << c.path;
        leftTop_.m_pDockContext->ToggleDocking();
        ExpectSettled("docked again");
        ASSERT_FALSE(leftTop_.IsFloating()) << c.path;
    }
}

TEST_F(OstrelDockingTest, EscapeAndTheRightButtonCancelACaptionDrag) {
    for (UINT cancel : {UINT(VK_ESCAPE), UINT(WM_RBUTTONDOWN)}) {
        const auto before = Snapshot(frameHwnd_);
        const CPoint caption = FromWindow(&bottom_, CPoint(40, 8));
        px::win::InjectMouse(bottom_.m_hWnd, caption.x, caption.y, WM_LBUTTONDOWN);
        CPoint to = Client(View().left + 4, 200);
        frame_->ScreenToClient(&to);
        px::win::InjectMouse(frameHwnd_, to.x, to.y, WM_MOUSEMOVE);
        if (cancel == VK_ESCAPE) {
            px::win::InjectKey(VK_ESCAPE, true);
            px::win::InjectKey(VK_ESCAPE, false);
        } else {
            px::win::InjectMouse(frameHwnd_, to.x, to.y, WM_RBUTTONDOWN);
        }
        px::win::InjectMouse(frameHwnd_, to.x, to.y, WM_LBUTTONUP);
        Pump();
        EXPECT_EQ(bottom_.m_nDockSide, AFX_IDW_DOCKBAR_BOTTOM) << cancel;
        Advance(1000);
        EXPECT_TRUE(Snapshot(frameHwnd_) == before) << cancel;
        EXPECT_EQ(::GetCapture(), HWND(0));
        ExpectSettled("cancelled");
    }
}

TEST_F(OstrelDockingTest, CaptionDoubleClicksFloatAndRedock) {
    const CRect before = InParent(&leftBelow_);
    DoubleClickBar(&leftBelow_, FromWindow(&leftBelow_, CPoint(40, 8)));
    EXPECT_TRUE(leftBelow_.IsFloating());
    EXPECT_FALSE(leftBelow_.IsDocked());
    ExpectSettled("floating");
    CFrameWnd* mini = leftBelow_.GetParentFrame();
    ASSERT_NE(mini, frame_);
    CRect borders(0, 0, 0, 0);
    CMiniFrameWnd::CalcBorders(&borders);
    DoubleClickBar(mini, CPoint(10, borders.top / 3));
    EXPECT_FALSE(leftBelow_.IsFloating());
    EXPECT_EQ(leftBelow_.m_nDockSide, AFX_IDW_DOCKBAR_LEFT);
    // Back below the upper bar in the column, the column's length shared again.
    EXPECT_EQ(Entries(Dock(AFX_IDW_DOCKBAR_LEFT)), (std::vector<int>{0, 50000, 50001, 0}));
    EXPECT_EQ(InParent(&leftBelow_).bottom, before.bottom);
    EXPECT_EQ(InParent(&leftTop_).Height() + InParent(&leftBelow_).Height(), 474);
    ExpectSettled("docked again");
}

TEST_F(OstrelDockingTest, CloseButtonHidesTheBarOrClosesTheActivePage) {
    const auto clickClose = [&](CDockPageBar& bar) {
        const CPoint at = FromWindow(&bar, bar.m_btnClose.GetRect().CenterPoint());
        px::win::InjectMouse(bar.m_hWnd, at.x, at.y, WM_LBUTTONDOWN);
        px::win::InjectMouse(bar.m_hWnd, at.x, at.y, WM_LBUTTONUP);
        Pump();
    };
    clickClose(bottom_);
    EXPECT_FALSE(bottom_.IsWindowVisible());
    EXPECT_EQ(bottom_.m_PageList.GetCount(), 1);
    ExpectSettled("one page: hidden");

    Page second, third;
    ASSERT_TRUE(second.Create(frame_, L"Second"));
    ASSERT_TRUE(third.Create(frame_, L"Third"));
    leftTop_.AddPage(&second.wnd, L"Second", 0);
    leftTop_.AddPage(&third.wnd, L"Third", 0);
    leftTop_.SetActivePage(1);
    clickClose(leftTop_);
    ASSERT_EQ(leftTop_.m_PageList.GetCount(), 2);
    EXPECT_EQ(leftTop_.PageAt(0)->m_pWnd, &ptz_.wnd);
    EXPECT_EQ(leftTop_.PageAt(1)->m_pWnd, &third.wnd);
    EXPECT_EQ(leftTop_.m_nActivePage, 0);
    EXPECT_EQ(second.wnd.GetParent(), &leftTop_);
    EXPECT_FALSE(second.wnd.IsWindowVisible());
    EXPECT_TRUE(leftTop_.IsWindowVisible());
    ExpectSettled("three pages: the active one goes");
    leftTop_.RemovePage(&third.wnd);
}

TEST_F(OstrelDockingTest, PinnedBarSlidesOutOfTheEdgeAndBack) {
    const CPoint pin = FromWindow(&leftBelow_, leftBelow_.m_btnPin.GetRect().CenterPoint());
    px::win::InjectMouse(leftBelow_.m_hWnd, pin.x, pin.y, WM_LBUTTONDOWN);
    px::win::InjectMouse(leftBelow_.m_hWnd, pin.x, pin.y, WM_LBUTTONUP);
    Pump();
    CAutoHideBar* edge = EdgeBar(kEdgeBarLeft);
    EXPECT_FALSE(leftBelow_.IsWindowVisible());
    ASSERT_TRUE(edge->IsWindowVisible());
    EXPECT_EQ(InParent(edge).Width(), 24);
    EXPECT_TRUE(frame_ahf_->IsAutoHidden(&devices_.wnd));
    EXPECT_FALSE(frame_ahf_->IsAutoHidden(&ptz_.wnd));
    ExpectSettled("pinned");

    // 200 ms on the tab: the page slides out in 6 steps.
    edge->UpdateWindow();
    ASSERT_EQ(edge->m_listGroups.GetCount(), 1);
    auto* group = static_cast<CHideItem*>(edge->m_listGroups.GetHead());
    const CPoint tab = group->m_arrPages[0]->m_rect.CenterPoint();
    px::win::InjectMouse(edge->m_hWnd, tab.x, tab.y, WM_MOUSEMOVE);
    Pump();
    Advance(200);
    CAHFloatWnd& slide = group->m_wndFloat;
    EXPECT_TRUE(slide.m_bSliding);
    EXPECT_EQ(devices_.wnd.GetParent(), &slide);
    std::vector<int> lefts;
    for (int i = 0; i < 6; ++i) {
        Advance(kTick);
        lefts.push_back(InParent(&slide).left);
    }
    EXPECT_FALSE(slide.m_bSliding);
    EXPECT_TRUE(slide.IsWindowVisible());
    EXPECT_EQ(InParent(&slide), slide.m_rcShown);
    EXPECT_TRUE(std::is_sorted(lefts.begin(), lefts.end())) << "slides out step by step";
    EXPECT_TRUE(devices_.wnd.IsWindowVisible());

    // The mouse leaves: it slides in within the check and the slide.
    px::win::InjectMouse(frameHwnd_, 700, 300, WM_MOUSEMOVE);
    Pump();
    Advance(200);
    for (int i = 0; i < 7; ++i) Advance(kTick);
    EXPECT_FALSE(slide.IsWindowVisible());
    EXPECT_FALSE(slide.m_bSliding);

    // ShowAutoHiddenPane puts the bar back where it was.
    frame_ahf_->ShowAutoHiddenPane(&ptz_.wnd);
    EXPECT_FALSE(leftBelow_.IsWindowVisible()) << "not a hidden page: nothing";
    frame_ahf_->ShowAutoHiddenPane(&devices_.wnd);
    Pump();
    EXPECT_TRUE(leftBelow_.IsWindowVisible());
    EXPECT_EQ(devices_.wnd.GetParent(), &leftBelow_);
    EXPECT_FALSE(edge->IsWindowVisible());
    EXPECT_EQ(InParent(&leftBelow_), CRect(-2, 233, 258, 470));
    ExpectSettled("restored");
}

TEST_F(OstrelDockingTest, SlideOutCloseAndPinButtons) {
    CAutoHideBar* edge = EdgeBar(kEdgeBarBottom);
    edge->AddBar(&bottom_);
    frame_->RecalcLayout();
    Pump();
    EXPECT_EQ(InParent(edge).Height(), 22);
    edge->UpdateWindow();
    auto* group = static_cast<CHideItem*>(edge->m_listGroups.GetHead());
    group->ShowPage(0);
    for (int i = 0; i < 6; ++i) Advance(kTick);
    CAHFloatWnd& slide = group->m_wndFloat;
    ASSERT_TRUE(slide.IsWindowVisible());
    slide.SendMessage(WM_NCPAINT);

    // Close: hidden, and no timer brings it back.
    const auto press = [&](docking::CMyButton& button, UINT hit) {
        CPoint at = Window(&slide).TopLeft() + button.GetRect().CenterPoint();
        ASSERT_EQ(slide.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(at.x, at.y)), LRESULT(hit));
        slide.SendMessage(WM_NCLBUTTONDOWN, hit, MAKELPARAM(at.x, at.y));
        slide.SendMessage(WM_NCLBUTTONUP, hit, MAKELPARAM(at.x, at.y));
        Pump();
    };
    press(slide.m_btnClose, HTFLOATCLOSE);
    EXPECT_FALSE(slide.IsWindowVisible());
    Advance(1000);
    EXPECT_FALSE(slide.IsWindowVisible());
    EXPECT_FALSE(slide.m_bSliding);

    // A user's size comes back; the pin re-docks the bar.
    group->ShowPage(0);
    for (int i = 0; i < 6; ++i) Advance(kTick);
    slide.SetWindowPos(nullptr, 0, 0, Window(&slide).Width(), 150, SWP_NOMOVE | SWP_NOZORDER);
    px::win::InjectMouse(frameHwnd_, 400, 100, WM_MOUSEMOVE);
    Advance(200);
    for (int i = 0; i < 7; ++i) Advance(kTick);
    group->ShowPage(0);
    for (int i = 0; i < 6; ++i) Advance(kTick);
    EXPECT_EQ(Window(&slide).Height(), 150);
    slide.SendMessage(WM_NCPAINT);
    press(slide.m_btnPin, HTPIN);
    EXPECT_TRUE(edge->m_listGroups.IsEmpty());
    EXPECT_TRUE(bottom_.IsWindowVisible());
    EXPECT_EQ(InParent(&bottom_), CRect(0, -2, 1002, 198));
    ExpectSettled("re-docked by the pin");
}

TEST_F(OstrelDockingTest, TwoPinnedBarsOnOneSideMakeTwoGroups) {
    CAutoHideBar* edge = EdgeBar(kEdgeBarLeft);
    edge->AddBar(&leftTop_);
    edge->AddBar(&leftBelow_);
    edge->AddBar(&leftBelow_);
    frame_->RecalcLayout();
    edge->UpdateWindow();
    ASSERT_EQ(edge->m_listGroups.GetCount(), 2);
    auto* first = static_cast<CHideItem*>(edge->m_listGroups.GetHead());
    auto* second = static_cast<CHideItem*>(edge->m_listGroups.GetTail());
    EXPECT_EQ(second->m_rect.top - first->m_rect.bottom, 20);
    EXPECT_TRUE(first->m_arrPages[0]->m_bActive);
    // A press beside every tab shows nothing; a forged restore of no group does nothing.
    first->ShowPage(-1);
    first->ShowPage(5);
    EXPECT_FALSE(first->m_wndFloat.IsWindowVisible());
    edge->SendMessage(CAutoHideBar::kMsgRestoreGroup, 0, 12345);
    EXPECT_EQ(edge->m_listGroups.GetCount(), 2);
    ExpectSettled("two groups");
}

TEST_F(OstrelDockingTest, DestroyedPageBarLeavesNoEntry) {
    leftBelow_.DestroyWindow();
    Pump();
    EXPECT_EQ(frame_->GetControlBar(kLeftBelow), nullptr);
    EXPECT_EQ(Entries(Dock(AFX_IDW_DOCKBAR_LEFT)), (std::vector<int>{0, 50000, 0}));
    ExpectSettled("destroyed");
}

TEST_F(OstrelDockingTest, FrameShrunkBelowTheRowsMinimumsSettles) {
    for (const CSize client : {CSize(120, 90), CSize(10, 10), CSize(1000, 700)}) {
        CRect rect(0, 0, client.cx, client.cy);
        ::AdjustWindowRectEx(&rect, WS_OVERLAPPEDWINDOW, FALSE, 0);
        frame_->SetWindowPos(nullptr, 0, 0, rect.Width(), rect.Height(), SWP_NOMOVE | SWP_NOZORDER);
        ExpectSettled("resized");
        for (CDockPageBar* bar : {&leftTop_, &leftBelow_, &bottom_}) {
            const CRect window = Window(bar);
            EXPECT_GE(window.Width(), 0) << client.cx;
            EXPECT_GE(window.Height(), 0) << client.cx;
            EXPECT_GE(bar->m_sizeVert.cy, bar->m_sizeVertMin.cy) << client.cx;
        }
    }
    EXPECT_EQ(InParent(&bottom_).Width(), 1002);
}

TEST_F(OstrelDockingTest, PageOperationsOnWindowsThatAreNoPages) {
    const auto before = Snapshot(frameHwnd_);
    for (CWnd* wnd : {static_cast<CWnd*>(nullptr), static_cast<CWnd*>(&view_), &devices_.wnd}) {
        leftTop_.ActivatePage(wnd);
        leftTop_.SetPageTitle(wnd, L"x");
        leftTop_.SetActivePage(7);
        leftTop_.SetActivePage(-1);
    }
    EXPECT_FALSE(leftTop_.AddPage(nullptr, L"none", 0));
    EXPECT_EQ(leftTop_.m_PageList.GetCount(), 1);
    EXPECT_EQ(leftTop_.m_nActivePage, 0);
    EXPECT_TRUE(Snapshot(frameHwnd_) == before);
    // Removing a window that is no page still hides a bar left without pages.
    leftTop_.RemovePage(&view_);
    EXPECT_TRUE(leftTop_.IsWindowVisible());
    ExpectSettled("no pages touched");
}

// Compares a window with tests/golden/<name>.png (PX_UPDATE_GOLDENS=1 writes it), texts masked.
void ExpectGolden(CWnd* wnd, const std::string& name, const std::vector<RECT>& mask) {
    const char* source = std::getenv("PX_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    const auto check = px::ui_testing::CheckGolden(
        wnd->m_hWnd, std::string(source) + "/client/ui/tests/golden/" + name + ".png", mask);
    EXPECT_TRUE(check.matches) << name << ": " << check.message;
}

TEST_F(OstrelDockingTest, CaptionTabsAndEdgeBarLookAsDesigned) {
    Page second;
    ASSERT_TRUE(second.Create(frame_, L"Second"));
    leftTop_.AddPage(&second.wnd, L"Second", 0);
    Idle();
    const auto paint = [&](CWnd* wnd) {
        wnd->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ERASE | RDW_UPDATENOW);
        wnd->SendMessage(WM_NCPAINT);
        Pump();
    };
    const CRect window = Window(&leftTop_);
    const int w = window.Width(), h = window.Height();
    // The title and the tab texts.
    const std::vector<RECT> pageBarTexts = {{3, 2, w - 40, 16}, {8, h - 22, w - 8, h - 4}};
    paint(&leftTop_);
    ExpectGolden(&leftTop_, "page_bar_caption", pageBarTexts);
    leftTop_.m_bFocus = TRUE;
    paint(&leftTop_);
    ExpectGolden(&leftTop_, "page_bar_caption_focus", pageBarTexts);
    leftTop_.m_bFocus = FALSE;

    CAutoHideBar* edge = EdgeBar(kEdgeBarBottom);
    edge->AddBar(&bottom_);
    frame_->RecalcLayout();
    Idle();
    paint(edge);
    const CRect edgeRect = Window(edge);
    ExpectGolden(edge, "edge_bar", {{24, 0, edgeRect.Width(), edgeRect.Height()}});

    leftTop_.RemovePage(&second.wnd);
}

// With the whole left row pinned the page slides out over the view, and shows above it.
TEST_F(OstrelDockingTest, SlideOutLooksAsDesigned) {
    CAutoHideBar* edge = EdgeBar(kEdgeBarLeft);
    edge->AddBar(&leftBelow_);
    edge->AddBar(&leftTop_);
    frame_->RecalcLayout();
    Idle();
    auto* group = static_cast<CHideItem*>(edge->m_listGroups.GetHead());
    group->ShowPage(0);
    for (int i = 0; i < 6; ++i) Advance(kTick);
    CAHFloatWnd& slide = group->m_wndFloat;
    ASSERT_TRUE(slide.IsWindowVisible());
    ASSERT_FALSE(slide.m_bSliding);
    for (const BOOL active : {FALSE, TRUE}) {
        slide.m_bActive = active;
        slide.RedrawWindow(nullptr, nullptr,
                           RDW_INVALIDATE | RDW_FRAME | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        slide.SendMessage(WM_NCPAINT);
        Pump();
        // The caption's text, up to the pin.
        const CRect text(slide.m_rcCaption.left + 2, slide.m_rcCaption.top, slide.m_btnPin.GetRect().left,
                         slide.m_rcCaption.bottom);
        ExpectGolden(&slide, active ? "slide_out_active" : "slide_out", {text});
    }
}

}  // namespace
