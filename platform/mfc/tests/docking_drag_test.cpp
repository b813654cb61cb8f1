// Dragging bars with the mouse: floating, docking again by the floating frame's caption, the
// Ctrl and Shift variants, double clicks, and the feedback the overlay showed.
#include "px_mfc_testing/docking.h"

namespace px::mfc::test {
namespace {

CPoint ScreenOf(CWnd* wnd, CPoint clientPoint) {
    wnd->ClientToScreen(&clientPoint);
    return clientPoint;
}

// A point in the caption of a floating frame, in its client coordinates (negative y).
CPoint CaptionPoint() {
    CRect borders(0, 0, 0, 0);
    CMiniFrameWnd::CalcBorders(&borders);
    return CPoint(10, borders.top / 3);
}

CSize FrameFeedback() {
    return CSize(::GetSystemMetrics(SM_CXFRAME) - 1, ::GetSystemMetrics(SM_CYFRAME) - 1);
}

TEST_F(OstrelFrameTest, DraggedOutABarFloatsAndItsCaptionDocksItAgain) {
    CRect barRect;
    bottom_.GetWindowRect(&barRect);
    const CPoint press(50, 100);
    const CPoint pressed = ScreenOf(&bottom_, press);
    const CPoint target = Client(600, 250);
    Drag(&bottom_, press, {Client(400, 400), target});

    ASSERT_TRUE(bottom_.IsFloating());
    auto* mini = dynamic_cast<CMiniDockFrameWnd*>(bottom_.GetParentFrame());
    ASSERT_NE(mini, nullptr);
    EXPECT_TRUE(mini->IsWindowVisible());
    EXPECT_TRUE(frame_->m_listControlBars.Find(&mini->m_wndDockBar));
    CString title;
    mini->GetWindowText(title);
    EXPECT_EQ(title, CString(L"Events"));
    // The floating frame: the bar's floating size at the bar's place, with the mini frame's
    // borders around it, moved with the cursor.
    CRect expected(barRect.TopLeft(), bottom_.sizeFloat_);
    CMiniFrameWnd::CalcBorders(&expected);
    expected.OffsetRect(target - pressed);
    CRect floating;
    mini->GetWindowRect(&floating);
    EXPECT_EQ(floating, expected);
    const auto& trace = px::mfc::DragFeedbackTrace();
    ASSERT_GE(trace.size(), 3u);
    // First over the bottom dock (a docking frame), last the floating frame, then removed.
    EXPECT_EQ(trace.front().rect, CRect(barRect.TopLeft(), bottom_.sizeHorz_));
    EXPECT_EQ(trace.front().size, CSize(3, 3));
    EXPECT_EQ(trace[trace.size() - 2].size, FrameFeedback());
    EXPECT_EQ(trace.back().size, CSize(0, 0));
    EXPECT_EQ(floating, trace[trace.size() - 2].rect);
    EXPECT_EQ(floating.TopLeft(), bottom_.m_pDockContext->m_ptMRUFloatPos);
    EXPECT_EQ(bottom_.m_pDockContext->m_dwMRUFloatStyle, CBRS_ALIGN_TOP);
    EXPECT_EQ(Entries(Dock(AFX_IDW_DOCKBAR_BOTTOM)), (std::vector<int>{0, -static_cast<int>(kBottom), 0}));
    EXPECT_EQ(InParent(&view_), CRect(258, barHeight_, 1000, 700));

    // By the caption into the left column, below the two bars there.
    const CPoint caption = CaptionPoint();
    const CPoint drop = Client(120, 380);
    Drag(mini, caption, {Client(300, 380), drop});
    EXPECT_EQ(bottom_.m_pDockBar, Dock(AFX_IDW_DOCKBAR_LEFT));
    EXPECT_EQ(Entries(Dock(AFX_IDW_DOCKBAR_LEFT)), (std::vector<int>{0, kLeftTop, kLeftBelow, kBottom, 0}));
    EXPECT_EQ(bottom_.m_pDockContext->m_uMRUDockID, AFX_IDW_DOCKBAR_LEFT);
    EXPECT_EQ(InParent(&bottom_).left, -2);
    EXPECT_EQ(InParent(&bottom_).Width(), bottom_.sizeVert_.cx);
}

// A short drag inside the left dock: it stays, unless Ctrl forces a floating frame or Shift
// keeps it to the other orientation, which no dock there takes.
TEST_F(OstrelFrameTest, ModifierKeysDecideBetweenDockingAndFloating) {
    struct Case {
        const char* name;
        UINT key;
        bool floats;
        DWORD align;
    };
    const Case cases[] = {
        {"no key", 0, false, CBRS_ALIGN_LEFT},
        {"ctrl", VK_CONTROL, true, CBRS_ALIGN_LEFT},
        {"shift", VK_SHIFT, true, CBRS_ALIGN_TOP},
    };
    int x = 20;
    for (const Case& c : cases) {
        // The keys go to the active window's thread; a floating frame that came and went may
        // have taken the activation along (on a display with a window manager's ways).
        frame_->SetActiveWindow();
        if (c.key) px::win::InjectKey(c.key, true);
        Pump();
        // Each press elsewhere, so that no two make a double click.
        x += 40;
        const CPoint start = ScreenOf(&leftTop_, CPoint(x, 50));
        Drag(&leftTop_, CPoint(x, 50), {start + CPoint(0, 5), start + CPoint(0, 10)});
        frame_->SetActiveWindow();
        if (c.key) px::win::InjectKey(c.key, false);
        Pump();
        EXPECT_EQ(leftTop_.IsFloating() != FALSE, c.floats) << c.name;
        EXPECT_EQ(leftTop_.m_dwStyle & CBRS_ALIGN_ANY, c.align) << c.name;
        if (leftTop_.IsFloating()) leftTop_.m_pDockContext->ToggleDocking();
        Pump();
        EXPECT_EQ(leftTop_.m_pDockBar, Dock(AFX_IDW_DOCKBAR_LEFT)) << c.name;
    }
}

TEST_F(OstrelFrameTest, DoubleClicksFloatABarAndPutItBack) {
    const auto before = Snapshot(frame_->m_hWnd);
    CRect barRect;
    leftBelow_.GetWindowRect(&barRect);
    DoubleClick(&leftBelow_, CPoint(50, 50));
    ASSERT_TRUE(leftBelow_.IsFloating());
    EXPECT_EQ(Entries(Dock(AFX_IDW_DOCKBAR_LEFT)),
              (std::vector<int>{0, kLeftTop, -static_cast<int>(kLeftBelow), 0}));
    auto* mini = leftBelow_.GetParentFrame();
    CRect floating;
    mini->GetWindowRect(&floating);
    EXPECT_EQ(floating.TopLeft(), barRect.TopLeft());

    DoubleClick(mini, CaptionPoint());
    EXPECT_EQ(leftBelow_.m_pDockBar, Dock(AFX_IDW_DOCKBAR_LEFT));
    EXPECT_EQ(Entries(Dock(AFX_IDW_DOCKBAR_LEFT)), (std::vector<int>{0, kLeftTop, kLeftBelow, 0}));
    EXPECT_EQ(Snapshot(frame_->m_hWnd), before);
}

// A floating bar's frame is resized by its borders: the bar is asked for the length the drag
// gives and its answer sizes the frame; the corners do nothing while the frame keeps
// MFS_4THICKFRAME.
TEST_F(OstrelFrameTest, FloatingFrameBordersResizeTheBar) {
    frame_->FloatControlBar(&bottom_, Client(500, 200));
    auto* mini = bottom_.GetParentFrame();
    ASSERT_TRUE(bottom_.IsFloating());
    CRect client;
    mini->GetClientRect(&client);
    ASSERT_EQ(client.Size(), bottom_.sizeFloat_);
    ASSERT_TRUE(mini->GetStyle() & MFS_4THICKFRAME);

    struct Case {
        const char* name;
        CPoint press;  // client coordinates of the floating frame
        CPoint move;
        CSize size;
    };
    const Case cases[] = {
        {"right border", CPoint(client.right + 1, 60), CPoint(40, 0), CSize(140, 200)},
        {"bottom border", CPoint(60, client.bottom + 1), CPoint(0, -30), CSize(140, 170)},
        {"corner", CPoint(client.right + 1, client.bottom + 1), CPoint(25, 25), CSize(140, 170)},
    };
    for (const Case& c : cases) {
        CPoint from = c.press;
        mini->ClientToScreen(&from);
        Drag(mini, c.press, {from + CPoint(c.move.x / 2, c.move.y / 2), from + c.move});
        mini->GetClientRect(&client);
        EXPECT_EQ(client.Size(), c.size) << c.name;
        EXPECT_EQ(bottom_.sizeFloat_, c.size) << c.name;
    }
    const auto& trace = px::mfc::DragFeedbackTrace();
    ASSERT_FALSE(trace.empty());
    EXPECT_EQ(trace.front().size, FrameFeedback());

    // Closing the floating frame hides the bar, which the frame can show again.
    mini->SendMessage(WM_CLOSE);
    EXPECT_FALSE(bottom_.IsWindowVisible());
    EXPECT_FALSE(mini->IsWindowVisible());
    frame_->ShowControlBar(&bottom_, TRUE, FALSE);
    EXPECT_TRUE(mini->IsWindowVisible());
    EXPECT_TRUE(bottom_.IsWindowVisible());
}

// A context of a class of its own keeps the framework's loop: the loop calls its Move and
// EndDrag, and its StartDrag starts from the framework's drag rectangles.
class CRecordingContext : public CDockContext {
public:
    using CDockContext::CDockContext;
    void StartDrag(CPoint pt) override {
        if (!InitDrag(pt)) return;
        started = m_rectDragHorz;
        Track();
    }
    void Move(CPoint pt) override {
        moves.push_back(pt);
        CDockContext::Move(pt);
    }
    void EndDrag() override {
        ended = true;
        CancelLoop();
    }
    CRect started;
    std::vector<CPoint> moves;
    bool ended = false;
};

TEST_F(OstrelFrameTest, OwnContextRunsInTheFrameworksLoop) {
    auto* context = new CRecordingContext(&bottom_);
    delete bottom_.m_pDockContext;
    bottom_.m_pDockContext = context;
    CRect barRect;
    bottom_.GetWindowRect(&barRect);
    const CPoint press(50, 100);
    const CPoint pressed = ScreenOf(&bottom_, press);
    Drag(&bottom_, press, {pressed + CPoint(0, -40), pressed + CPoint(30, -80)});

    EXPECT_EQ(context->started, CRect(barRect.TopLeft(), bottom_.sizeHorz_));
    ASSERT_FALSE(context->moves.empty());
    EXPECT_EQ(context->moves.back(), pressed + CPoint(30, -80));
    EXPECT_TRUE(context->ended);
    // Its EndDrag docked nothing and floated nothing.
    EXPECT_EQ(bottom_.m_pDockBar, Dock(AFX_IDW_DOCKBAR_BOTTOM));
    EXPECT_EQ(::GetCapture(), static_cast<HWND>(0));
}

}  // namespace
}  // namespace px::mfc::test
