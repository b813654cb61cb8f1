// Brindle's docking frame: two page bars (the query panel left, the channel form at the bottom),
// live resizing, tab drags across several tabs, pages dragged out onto another bar or into a new
// one, and a floating bar merged into another.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "docking/auto_hide_frame.h"
#include "docking/dock_page_bar.h"
#include "docking/dock_page_bar_context.h"
#include "px_mfc_testing/docking.h"
#include "px_ui_testing/pixel_checks.h"

namespace {

using brindle::CDockPageBar;
using px::mfc::test::DockingTest;
using px::mfc::test::Entries;
using px::mfc::test::InParent;
using px::mfc::test::Snapshot;

constexpr UINT kQuery = 123, kChannels = 124;

// A plain child window to serve as page content. It is created without WS_VISIBLE, so when a test
// finds it visible, the bar has shown it.
struct Page {
    CWnd wnd;
    BOOL Create(CWnd* parent, LPCTSTR text) {
        return wnd.Create(nullptr, text, WS_CHILD, CRect(0, 0, 10, 10), parent, 0);
    }
};

class BrindleDockingTest : public DockingTest {
protected:
    void SetUp() override {
        DockingTest::SetUp();
        auto* frame = new brindle::CAutoHideFrame;
        // One frame under two pointers: the shared fixture's helpers use frame_, while autoHide_
        // keeps the derived type for the pin test.
        frame_ = autoHide_ = frame;
        // A client area of 1000 by 700; the call below grows the rectangle by the borders and
        // caption around it.
        CRect rect(100, 80, 1100, 780);
        ::AdjustWindowRectEx(&rect, WS_OVERLAPPEDWINDOW, FALSE, 0);
        ASSERT_TRUE(frame->Create(nullptr, L"Frame", WS_OVERLAPPEDWINDOW, rect));
        frameHwnd_ = frame->m_hWnd;
        frame->ShowWindow(SW_SHOW);
        // A fatal failure inside a helper returns from that helper only, so this wrapper is what
        // stops SetUp.
        ASSERT_NO_FATAL_FAILURE(MakeView());
        // The frame needs its dock bars before a bar can be docked, so this precedes both
        // DockControlBar calls.
        ASSERT_TRUE(frame->EnableDocking(CBRS_ALIGN_ANY));
        // Both bars are created aligned to the top; the docking calls further down move them to
        // the left and bottom sides.
        for (auto [bar, id, size] : {std::tuple{&query_, kQuery, CSize(220, 300)},
                                     std::tuple{&channels_, kChannels, CSize(300, 150)}}) {
            ASSERT_TRUE(bar->Create(L"", frame_, size, TRUE, id,
                                    WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM));
            bar->SetBarStyle(bar->GetBarStyle() | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC);
            bar->EnableDocking(CBRS_ALIGN_ANY);
        }
        const LPCTSTR names[] = {L"Query", L"Files", L"Marks", L"Clips"};
        for (int i = 0; i < 4; ++i) {
            ASSERT_TRUE(pages_[i].Create(frame_, names[i]));
            // The page added first stays the active one; the tests start from Query shown and the
            // other three hidden.
            query_.AddPage(&pages_[i].wnd, names[i], 128);
        }
        ASSERT_TRUE(form_.Create(frame_, L"Channels"));
        channels_.AddPage(&form_.wnd, L"Channels", 171);
        frame_->DockControlBar(&query_, AFX_IDW_DOCKBAR_LEFT);
        frame_->DockControlBar(&channels_, AFX_IDW_DOCKBAR_BOTTOM);
        frame_->RecalcLayout();
        Idle();
    }

    // No application loop runs in these tests, so the idle message is sent by hand. The frame does
    // its delayed layout and command updates on it, and the second pump delivers what that posted.
    void Idle() {
        Pump();
        frame_->SendMessage(WM_IDLEUPDATECMDUI, TRUE);
        Pump();
    }
    // A settled frame is one where a further layout changes nothing: the snapshots before and
    // after must match, and no delayed layout may be left in the idle flags.
    void ExpectSettled(const char* step) {
        Idle();
        const auto before = Snapshot(frameHwnd_);
        frame_->RecalcLayout();
        Pump();
        EXPECT_TRUE(Snapshot(frameHwnd_) == before) << step;
        EXPECT_EQ(frame_->m_nIdleFlags & CFrameWnd::idleLayout, 0u) << step;
    }
    // Returns the page windows in tab order; PageAt gives null past the last page, which ends the
    // loop.
    std::vector<CWnd*> Pages(const CDockPageBar& bar) {
        std::vector<CWnd*> windows;
        for (int i = 0; bar.PageAt(i); ++i) windows.push_back(bar.PageAt(i)->m_pWnd);
        return windows;
    }
    static CRect Window(CWnd* wnd) {
        CRect rect;
        wnd->GetWindowRect(&rect);
        return rect;
    }
    // The press is in client coordinates of the window dragged, the later points are in screen
    // coordinates.
    void DragFrom(CWnd* bar, CPoint press, std::initializer_list<CPoint> screenPoints) {
        DragThrough(bar, press, screenPoints);
        Idle();
    }

    brindle::CAutoHideFrame* autoHide_ = nullptr;
    // The fixture owns these bars and pages, so the bars keep m_bAutoDelete unset, unlike those
    // made with new.
    CDockPageBar query_, channels_;
    Page pages_[4], form_;
};

TEST_F(BrindleDockingTest, LayoutIsStableAndTabsLiveInTheClientArea) {
    ExpectSettled("start");
    // Four pages: every page 27 px shorter than the client area, the tabs below.
    CRect client;
    query_.GetClientRect(&client);
    // For example, a client area 400 px high leaves 373 px for the page.
    EXPECT_EQ(InParent(&pages_[0].wnd), CRect(0, 0, client.Width(), client.Height() - 27));
    EXPECT_TRUE(pages_[0].wnd.IsWindowVisible());
    EXPECT_FALSE(pages_[1].wnd.IsWindowVisible());
    // One page fills the client area.
    channels_.GetClientRect(&client);
    EXPECT_EQ(InParent(&form_.wnd), client);
    EXPECT_TRUE(channels_.HasPage(&form_.wnd));
    EXPECT_FALSE(channels_.HasPage(nullptr));
    EXPECT_FALSE(channels_.HasPage(&pages_[0].wnd));
}

// The caption band and the tab band of the client area, against tests/golden/page_bar_tabs.png
// (PX_UPDATE_GOLDENS=1 writes it), the texts masked.
TEST_F(BrindleDockingTest, CaptionAndTabBandLookAsDesigned) {
    // RDW_UPDATENOW paints before the call returns. The caption lies outside the client area, so
    // it is also asked for by its own message.
    query_.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ERASE | RDW_UPDATENOW);
    query_.SendMessage(WM_NCPAINT);
    Pump();
    CRect client;
    query_.GetClientRect(&client);
    query_.ClientToScreen(&client);
    // The masks count from the window's corner: a window at (100, 100) with its client area at
    // (103, 122) gives a client origin of (3, 22).
    client.OffsetRect(-Window(&query_).TopLeft());
    // The first mask covers 13 px of the caption above the client area, the second 19 px inside
    // the 27 px tab band. Font differences there cannot fail the comparison.
    const std::vector<RECT> texts = {
        {client.left + 3, client.top - 19, client.right - 3, client.top - 6},
        {client.left + 8, client.bottom - 22, client.right - 8, client.bottom - 3}};
    const char* source = std::getenv("PX_SOURCE_DIR");
    // Stops here when the variable is not set, since a std::string cannot be built from null.
    ASSERT_NE(source, nullptr);
    const auto check = px::ui_testing::CheckGolden(
        query_.m_hWnd, std::string(source) + "/playback/docking/tests/golden/page_bar_tabs.png", texts);
    EXPECT_TRUE(check.matches) << check.message;
}

TEST_F(BrindleDockingTest, LiveResizingFollowsTheSystemSetting) {
    // Off: a tracker, the bars laid out when the drag ends.
    const CRect window = Window(&query_);
    // The bar is docked left, so its right edge is the one that resizes it; 3 px inward is still
    // on that edge.
    const CPoint edge(window.right - 3, window.top + 100);
    CPoint press = edge;
    query_.ScreenToClient(&press);
    px::win::InjectMouse(query_.m_hWnd, press.x, press.y, WM_LBUTTONDOWN);
    // The press goes to the bar but the moves and the release go to the frame, so each point
    // passes through screen coordinates into those of its receiver.
    CPoint to = edge + CPoint(40, 0);
    frame_->ScreenToClient(&to);
    px::win::InjectMouse(frameHwnd_, to.x, to.y, WM_MOUSEMOVE);
    Pump();
    EXPECT_EQ(Window(&query_).Width(), window.Width()) << "not moved during the drag";
    px::win::InjectMouse(frameHwnd_, to.x, to.y, WM_LBUTTONUP);
    Idle();
    EXPECT_EQ(Window(&query_).Width(), window.Width() + 40);

    // On (told to every window): the bar follows the mouse during the next drag.
    ::SystemParametersInfo(SPI_SETDRAGFULLWINDOWS, TRUE, nullptr, SPIF_SENDCHANGE);
    Pump();
    // Measured again because the first drag moved the edge 40 px; the old press point would miss
    // it.
    const CRect wider = Window(&query_);
    press = CPoint(wider.right - 3, wider.top + 140);
    const CPoint screenPress = press;
    query_.ScreenToClient(&press);
    px::win::InjectMouse(query_.m_hWnd, press.x, press.y, WM_LBUTTONDOWN);
    to = screenPress + CPoint(-60, 0);
    frame_->ScreenToClient(&to);
    px::win::InjectMouse(frameHwnd_, to.x, to.y, WM_MOUSEMOVE);
    Pump();
    EXPECT_EQ(Window(&query_).Width(), wider.Width() - 60) << "moved during the drag";
    px::win::InjectMouse(frameHwnd_, to.x, to.y, WM_LBUTTONUP);
    Idle();
    ::SystemParametersInfo(SPI_SETDRAGFULLWINDOWS, FALSE, nullptr, SPIF_SENDCHANGE);
    Pump();
    // The release must not apply the 60 px a second time. Over both drags the bar ends 20 px
    // narrower than it began.
    EXPECT_EQ(Window(&query_).Width(), wider.Width() - 60);
    ExpectSettled("live resizing");
}

TEST_F(BrindleDockingTest, ShowPageRenamesOrAdds) {
    // The window already has a page here, so only the text changes and no second record appears.
    channels_.ShowPage(&form_.wnd, L"Renamed");
    EXPECT_EQ(channels_.PageAt(0)->m_sText, CString(L"Renamed"));
    Page extra;
    ASSERT_TRUE(extra.Create(frame_, L"Extra"));
    // Saved before the second page arrives: adding a page must leave the tab width of the existing
    // one as it was.
    const int width = channels_.PageAt(0)->m_nWidth;
    channels_.ShowPage(&extra.wnd, L"Extra");
    EXPECT_EQ(channels_.m_nActivePage, 1);
    EXPECT_EQ(channels_.PageAt(0)->m_nWidth, width);
    // A null window adds nothing, so the count stays at the two pages present before.
    channels_.ShowPage(nullptr, L"none");
    EXPECT_EQ(channels_.m_PageList.GetCount(), 2);
    // The bar outlives this local window, so its record must be gone before the test body ends.
    channels_.RemovePage(&extra.wnd);
    ExpectSettled("show page");
}

TEST_F(BrindleDockingTest, TabDraggedAcrossThreeTabs) {
    // Pending painting is done before the tab rectangles are read.
    query_.UpdateWindow();
    const CPoint first = query_.PageAt(0)->m_rect.CenterPoint();
    CPoint last = query_.PageAt(3)->m_rect.CenterPoint();
    query_.ClientToScreen(&last);
    CPoint middle = query_.PageAt(2)->m_rect.CenterPoint();
    query_.ClientToScreen(&middle);
    CPoint second = query_.PageAt(1)->m_rect.CenterPoint();
    query_.ClientToScreen(&second);
    // All points come from the layout before the drag. Passing the tabs one by one turns the order
    // 0 1 2 3 into 1 0 2 3, then 1 2 0 3, then 1 2 3 0.
    DragFrom(&query_, first, {second, middle, last});
    EXPECT_EQ(Pages(query_),
              (std::vector<CWnd*>{&pages_[1].wnd, &pages_[2].wnd, &pages_[3].wnd, &pages_[0].wnd}));
    // The active index follows the dragged page from 0 to 3 instead of staying on the first
    // position.
    EXPECT_EQ(query_.m_nActivePage, 3);
    ExpectSettled("tab drag");
}

TEST_F(BrindleDockingTest, PageDraggedOutOntoACaptionOrIntoANewBar) {
    query_.UpdateWindow();
    // Onto the channel form's caption: a tab there.
    const CPoint tab = query_.PageAt(1)->m_rect.CenterPoint();
    const CRect target = Window(&channels_);
    // The first point, 40 px above the channel bar, takes the mouse out of the tab row and turns
    // the tab drag into a page drag. The second is 8 px below the bar's top edge, inside its
    // caption.
    DragFrom(&query_, tab, {target.TopLeft() + CPoint(60, -40), target.TopLeft() + CPoint(60, 8)});
    EXPECT_EQ(Pages(channels_), (std::vector<CWnd*>{&form_.wnd, &pages_[1].wnd}));
    EXPECT_EQ(query_.m_PageList.GetCount(), 3);
    ExpectSettled("onto a caption");

    // Elsewhere, floating: a "New Bar" of the frame holding it, with an id of its own.
    query_.UpdateWindow();
    // Read again, since the bar lost a tab and was laid out anew.
    const CPoint next = query_.PageAt(0)->m_rect.CenterPoint();
    const CRect view = Window(&view_);
    // The middle of the view is over no caption and away from the frame's sides, so the page
    // floats.
    DragFrom(&query_, next, {view.CenterPoint() - CPoint(0, 50), view.CenterPoint()});
    EXPECT_EQ(query_.m_PageList.GetCount(), 2);
    // The fixture's bars use 123 and 124, so the search for a free id stops at its first value.
    CControlBar* made = frame_->GetControlBar(12345);
    ASSERT_NE(made, nullptr);
    ASSERT_TRUE(made->IsKindOf(RUNTIME_CLASS(CDockPageBar)));
    auto* newBar = static_cast<CDockPageBar*>(made);
    EXPECT_EQ(Pages(*newBar), (std::vector<CWnd*>{&pages_[0].wnd}));
    CString title;
    newBar->GetWindowText(title);
    // The bar was created as "New Bar"; its window text now follows the page it holds.
    EXPECT_EQ(title, CString(L"Query"));
    ExpectSettled("new bar");

    // A second new bar takes the next id; the new bars go with the frame (ASan).
    query_.UpdateWindow();
    DragFrom(&query_, query_.PageAt(0)->m_rect.CenterPoint(),
             {view.CenterPoint() - CPoint(0, 80), view.CenterPoint() + CPoint(30, 0)});
    // The first new bar still holds 12345, so the search goes one further.
    EXPECT_NE(frame_->GetControlBar(12346), nullptr);
    ExpectSettled("second new bar");
}

TEST_F(BrindleDockingTest, LastPageDraggedOutHidesTheBar) {
    // The only page covers the bar's client area: its drag out starts from the context, as a tab
    // drag leaving the row does.
    auto* context = static_cast<brindle::CDockPageBarContext*>(channels_.m_pDockContext);
    ASSERT_NE(context, nullptr);
    const CRect target = Window(&query_);
    // The messages are queued beforehand because StartDrag runs its own loop and returns only when
    // the drag ends. The Pause key, of no use to the drag, stands between the two moves so that
    // they are not adjacent in the queue. At 60 px down the mouse is over the pages, at 8 px over
    // the caption.
    for (CPoint pt : {target.TopLeft() + CPoint(60, 60), target.TopLeft() + CPoint(60, 8)}) {
        frame_->ScreenToClient(&pt);
        px::win::InjectMouse(frameHwnd_, pt.x, pt.y, WM_MOUSEMOVE);
        px::win::InjectKey(VK_PAUSE, true);
        px::win::InjectKey(VK_PAUSE, false);
    }
    CPoint release = target.TopLeft() + CPoint(60, 8);
    frame_->ScreenToClient(&release);
    px::win::InjectMouse(frameHwnd_, release.x, release.y, WM_LBUTTONUP);
    // Set around the call as for a tab drag; left on, it would make a later drag of the whole bar
    // take only its page.
    context->m_bDetachPage = TRUE;
    context->StartDrag(Window(&channels_).CenterPoint());
    context->m_bDetachPage = FALSE;
    Idle();
    // Four pages of its own and the one dropped on it.
    EXPECT_EQ(query_.m_PageList.GetCount(), 5);
    EXPECT_TRUE(channels_.m_PageList.IsEmpty());
    // The emptied bar is hidden, not destroyed, so the fixture's object stays usable.
    EXPECT_FALSE(channels_.IsWindowVisible());
    ExpectSettled("emptied");
}

TEST_F(BrindleDockingTest, FloatingBarMergedIntoAnother) {
    auto* made = new CDockPageBar;
    // The merge destroys this bar's window and the object goes with it, so made must not be used
    // after the drag.
    made->m_bAutoDelete = TRUE;
    ASSERT_TRUE(made->Create(L"", frame_, CSize(200, 200), TRUE, 125,
                             WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM));
    made->SetBarStyle(made->GetBarStyle() | CBRS_SIZE_DYNAMIC);
    made->EnableDocking(CBRS_ALIGN_ANY);
    Page a, b;
    ASSERT_TRUE(a.Create(frame_, L"A"));
    ASSERT_TRUE(b.Create(frame_, L"B"));
    made->AddPage(&a.wnd, L"A", 128);
    made->AddPage(&b.wnd, L"B", 128);
    frame_->FloatControlBar(made, CPoint(500, 300));
    Idle();
    // A floating bar sits in a mini frame of its own, and that is the window whose caption is
    // dragged.
    CFrameWnd* mini = made->GetParentFrame();
    ASSERT_NE(mini, frame_);
    CRect borders(0, 0, 0, 0);
    // The borders grow outward from the empty rectangle, so its top becomes negative: with -21 the
    // press lands at y = -7, above the client area and on the caption.
    CMiniFrameWnd::CalcBorders(&borders);
    const CRect target = Window(&channels_);
    DragFrom(mini, CPoint(10, borders.top / 3),
             {target.TopLeft() + CPoint(80, -30), target.TopLeft() + CPoint(80, 8)});
    // The pages arrive behind the existing one and keep their own order.
    EXPECT_EQ(Pages(channels_), (std::vector<CWnd*>{&form_.wnd, &a.wnd, &b.wnd}));
    EXPECT_EQ(frame_->GetControlBar(125), nullptr);
    ExpectSettled("merged");
    // Both windows are locals that end before the bar does, so their records are taken out first.
    channels_.RemovePage(&a.wnd);
    channels_.RemovePage(&b.wnd);
}

TEST_F(BrindleDockingTest, AutoHideMessagePinsAPageBarOfTheFrame) {
    const auto before = Snapshot(frameHwnd_);
    // A wrong dock bar id, a window that is no page bar, garbage: only a layout.
    autoHide_->SendMessage(brindle::WM_AUTOHIDE_BAR, 12, reinterpret_cast<LPARAM>(&query_));
    autoHide_->SendMessage(brindle::WM_AUTOHIDE_BAR, AFX_IDW_DOCKBAR_LEFT, reinterpret_cast<LPARAM>(&view_));
    // This value points to no object, so the handler has to recognise it as no bar of the frame
    // without reading through it.
    autoHide_->SendMessage(brindle::WM_AUTOHIDE_BAR, AFX_IDW_DOCKBAR_LEFT, 0x1234);
    Pump();
    EXPECT_TRUE(Snapshot(frameHwnd_) == before);

    autoHide_->SendMessage(brindle::WM_AUTOHIDE_BAR, AFX_IDW_DOCKBAR_LEFT, reinterpret_cast<LPARAM>(&query_));
    Idle();
    // The edge bar is looked up by its id after the message, which also shows that the frame lists
    // it among its bars.
    auto* edge = static_cast<brindle::CAutoHideBar*>(frame_->GetControlBar(brindle::kEdgeBarLeft));
    ASSERT_NE(edge, nullptr);
    EXPECT_TRUE(edge->IsWindowVisible());
    EXPECT_EQ(InParent(edge).Width(), 26);
    EXPECT_FALSE(query_.IsWindowVisible());
    ExpectSettled("pinned");

    // The mouse over a tab shows its page at once; over the next tab, that one.
    edge->UpdateWindow();
    auto* group = static_cast<brindle::CHideItem*>(edge->m_listGroups.GetHead());
    ASSERT_EQ(group->m_arrPages.GetSize(), 4);
    // Tab 1 is passed over, so the step from 0 to 2 also shows that the switch does not depend on
    // neighbouring tabs.
    for (int tab : {0, 2}) {
        const CPoint at = group->m_arrPages[tab]->m_rect.CenterPoint();
        px::win::InjectMouse(edge->m_hWnd, at.x, at.y, WM_MOUSEMOVE);
        Pump();
        EXPECT_TRUE(group->m_wndFloat.IsWindowVisible()) << tab;
        EXPECT_EQ(group->m_nActive, tab);
        // While shown, a page is a child of the floating window and no longer of its bar.
        EXPECT_EQ(pages_[tab].wnd.GetParent(), &group->m_wndFloat) << tab;
        edge->UpdateWindow();
    }
    EXPECT_EQ(pages_[0].wnd.GetParent(), &query_) << "the page shown before went back";
    // An index of no tab touches nothing; a forged restore of no group neither.
    group->ShowPage(-1);
    // Four pages have the indices 0 to 3, so this one lies past the end and the one above before
    // the start; tab 2 stays active.
    group->ShowPage(9);
    EXPECT_EQ(group->m_nActive, 2);
    edge->SendMessage(brindle::CAutoHideBar::kMsgRestoreGroup, 0, 12345);
    EXPECT_EQ(edge->m_listGroups.GetCount(), 1);

    // The pin restores after its handler returned.
    group->m_wndFloat.SendMessage(WM_NCPAINT);
    const CRect window = Window(&group->m_wndFloat);
    // The pin's rectangle counts from the window's corner, while the hit test takes screen
    // coordinates, hence the sum.
    const CPoint pin = window.TopLeft() + group->m_wndFloat.m_btnPin.GetRect().CenterPoint();
    ASSERT_EQ(group->m_wndFloat.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(pin.x, pin.y)),
              LRESULT(brindle::CAHFloatWnd::kHitPin));
    group->m_wndFloat.SendMessage(WM_NCLBUTTONUP, brindle::CAHFloatWnd::kHitPin, MAKELPARAM(pin.x, pin.y));
    // The restore is still waiting when the button message returns, so it needs this pump. It
    // takes the group off the list, and group is not used afterwards.
    Idle();
    EXPECT_TRUE(edge->m_listGroups.IsEmpty());
    EXPECT_TRUE(query_.IsWindowVisible());
    // This page was in the floating window when the pin was pressed, so its parent shows that the
    // restore also brings back the page on display.
    EXPECT_EQ(pages_[2].wnd.GetParent(), &query_);
    // With its last group gone the edge bar hides and gives its strip back to the layout.
    EXPECT_FALSE(edge->IsWindowVisible());
    ExpectSettled("restored");
}

}  // namespace
