// Frames, views and documents: creation from resources, the layout of bars and view, delayed
// layout at idle (never in nested loops), form views, and File New through a template.
#include <gtest/gtest.h>

#include <cwchar>
#include <functional>
#include <string>
#include <vector>

#include "px_mfc_testing/framework_test.h"
#include "px_ui_testing/menu_script.h"
#include "px_ui_testing/pump.h"
#include "resources/frame_resource.h"

namespace px::mfc::test {
namespace {

using Lines = std::vector<std::string>;

constexpr UINT WM_PROBE = WM_APP + 7;
constexpr UINT kBarId = 0xE850;

// FindWindow would also see the windows of the other test programs running beside this one: look
// at this thread's own top-level windows only.
bool ThreadHasWindowTitled(const wchar_t* title) {
    struct Search {
        const wchar_t* title;
        bool found = false;
    } search{title};
    ::EnumThreadWindows(
        ::GetCurrentThreadId(),
        [](HWND hwnd, LPARAM param) -> BOOL {
            auto* search = reinterpret_cast<Search*>(param);
            wchar_t text[64] = {};
            ::GetWindowText(hwnd, text, 64);
            search->found = search->found || std::wcscmp(text, search->title) == 0;
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// ---- test classes -------------------------------------------------------------------------------

class CTestDoc : public CDocument {
    DECLARE_DYNCREATE(CTestDoc)

public:
    static inline bool failNew = false;
    ~CTestDoc() override { Calls().Add("doc deleted"); }
    BOOL OnNewDocument() override {
        Calls().Add("doc new");
        return !failNew && CDocument::OnNewDocument();
    }

protected:
    afx_msg void OnDocumentCommand() { Calls().Add("command document"); }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CTestDoc, CDocument)
BEGIN_MESSAGE_MAP(CTestDoc, CDocument)
ON_COMMAND(ID_CMD_DOCUMENT, &CTestDoc::OnDocumentCommand)
END_MESSAGE_MAP()

// Logs its initial update and every time it is moved.
class CTestView : public CView {
    DECLARE_DYNCREATE(CTestView)

public:
    void OnDraw(CDC*) override {}
    void OnInitialUpdate() override {
        Calls().Add("view initial update");
        CView::OnInitialUpdate();
    }

protected:
    afx_msg void OnWindowPosChanging(WINDOWPOS* pos) {
        if ((pos->flags & (SWP_NOMOVE | SWP_NOSIZE)) != (SWP_NOMOVE | SWP_NOSIZE)) Calls().Add("view moved");
        CView::OnWindowPosChanging(pos);
    }
    afx_msg void OnViewCommand() { Calls().Add("command view"); }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CTestView, CView)
BEGIN_MESSAGE_MAP(CTestView, CView)
ON_WM_WINDOWPOSCHANGING()
ON_COMMAND(ID_CMD_VIEW, &CTestView::OnViewCommand)
END_MESSAGE_MAP()

// Not a window: a frame cannot make a view of it.
class CNotAView : public CObject {
    DECLARE_DYNCREATE(CNotAView)
};
IMPLEMENT_DYNCREATE(CNotAView, CObject)

// A frame that logs its end, its layouts, the bar command and what the test probes it with.
class CTestFrame : public CFrameWnd {
    DECLARE_DYNCREATE(CTestFrame)

public:
    std::function<void()> onProbe;
    ~CTestFrame() override { Calls().Add("frame deleted"); }
    void RecalcLayout(BOOL bNotify = TRUE) override {
        Calls().Add("layout");
        CFrameWnd::RecalcLayout(bNotify);
    }
    BOOL OnBarCheck(UINT nID) override {
        Calls().Add("bar check", nID);
        return TRUE;
    }
    void OnUpdateControlBarMenu(CCmdUI* pCmdUI) override { pCmdUI->SetCheck(1); }
    bool LayoutPending() const { return (m_nIdleFlags & idleLayout) != 0; }
    // A table of the frame's own instead of LoadFrame's, when set.
    HACCEL ownAccelerators = 0;
    HACCEL GetDefaultAccelerator() override {
        return ownAccelerators ? ownAccelerators : CFrameWnd::GetDefaultAccelerator();
    }

protected:
    afx_msg void OnFrameCommand() { Calls().Add("command frame"); }
    afx_msg LRESULT OnProbe(WPARAM, LPARAM) {
        if (onProbe) onProbe();
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CTestFrame, CFrameWnd)
BEGIN_MESSAGE_MAP(CTestFrame, CFrameWnd)
ON_COMMAND(ID_CMD_FRAME, &CTestFrame::OnFrameCommand)
ON_MESSAGE(WM_PROBE, &CTestFrame::OnProbe)
END_MESSAGE_MAP()

class CTestApp : public CWinApp {
protected:
    afx_msg void OnApplicationCommand() { Calls().Add("command application"); }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CTestApp, CWinApp)
ON_COMMAND(ID_CMD_APPLICATION, &CTestApp::OnApplicationCommand)
END_MESSAGE_MAP()

// A bar as the frame's layout sees one: it takes `thickness` pixels at the top of what is left.
class CTopBar : public CWnd {
public:
    int thickness = 30;

protected:
    afx_msg LRESULT OnSizeParent(WPARAM, LPARAM lParam) {
        auto* layout = reinterpret_cast<AFX_SIZEPARENTPARAMS*>(lParam);
        CRect rect = layout->rect;
        rect.bottom = rect.top + thickness;
        layout->rect.top += thickness;
        AfxRepositionWindow(layout, m_hWnd, &rect);
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CTopBar, CWnd)
ON_MESSAGE(WM_SIZEPARENT, &CTopBar::OnSizeParent)
END_MESSAGE_MAP()

// ---- fixture ---------------------------------------------------------------------------------------

class FrameTest : public FrameworkTest {
protected:
    void TearDown() override {
        if (::IsWindow(frameHwnd_)) ::DestroyWindow(frameHwnd_);
        FrameworkTest::TearDown();
    }

    // A frame from IDR_FRAME with a CTestView; null when LoadFrame failed.
    CTestFrame* LoadTestFrame(CRuntimeClass* viewClass = RUNTIME_CLASS(CTestView), UINT id = IDR_FRAME) {
        CCreateContext context;
        context.m_pNewViewClass = viewClass;
        auto* frame = new CTestFrame;
        if (!frame->LoadFrame(id, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, &context)) return nullptr;
        frameHwnd_ = frame->m_hWnd;
        frame->MoveWindow(50, 50, 640, 480);
        return frame;
    }

    static CRect ChildRect(CWnd* child) {
        CRect rect;
        child->GetWindowRect(&rect);
        child->GetParent()->ScreenToClient(&rect);
        return rect;
    }

    static CRect ClientOf(CWnd* wnd) {
        CRect rect;
        wnd->GetClientRect(&rect);
        return rect;
    }

    // A test frame with bar_ in it.
    CTestFrame* LoadFrameWithBar() {
        CTestFrame* frame = LoadTestFrame();
        if (!frame || !bar_.Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), frame, kBarId))
            return nullptr;
        return frame;
    }

    // A shown test frame as app's main window.
    CTestFrame* ShowMainFrame(CWinApp& app) {
        CTestFrame* frame = LoadTestFrame();
        if (!frame) return nullptr;
        frame->ShowWindow(SW_SHOW);
        app.m_pMainWnd = frame;
        return frame;
    }

    // The frame shown as app's main window, with the focus.
    static void ShowWithFocus(CWinApp& app, CFrameWnd* frame) {
        app.m_pMainWnd = frame;
        frame->ShowWindow(SW_SHOW);
        frame->SetForegroundWindow();
        frame->SetFocus();
        Calls().Clear();
    }

    // Ctrl and a key, pressed and let go, through the application's loop.
    static void PressCtrl(CWinApp& app, UINT key) {
        px::win::InjectKey(VK_CONTROL, true);
        px::win::InjectKey(key, true);
        px::win::InjectKey(key, false);
        px::win::InjectKey(VK_CONTROL, false);
        PumpWithIdle(app);
    }

    // The application's loop until nothing is left, its idle work included.
    static void PumpWithIdle(CWinApp& app) {
        px::ui_testing::PumpOptions options;
        options.preTranslate = [&](MSG& msg) { return app.PreTranslateMessage(&msg) != FALSE; };
        options.onIdle = [&](LONG count) { return app.OnIdle(count) != FALSE; };
        ASSERT_TRUE(px::ui_testing::PumpUntilIdle(options));
    }

    HWND frameHwnd_ = 0;
    CTopBar bar_;  // its window goes with the frame's
};

// ---- creation from resources ---------------------------------------------------------------------

TEST_F(FrameTest, LoadFrameTakesMenuIconAcceleratorsAndTitleFromTheResources) {
    CTestFrame* frame = LoadTestFrame();
    ASSERT_NE(frame, nullptr);
    CMenu* menu = frame->GetMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->GetMenuItemCount(), 2);
    EXPECT_EQ(menu->GetSubMenu(0)->GetMenuItemID(2), static_cast<UINT>(ID_CMD_FRAME));
    EXPECT_NE(frame->GetIcon(TRUE), static_cast<HICON>(0));
    EXPECT_NE(frame->GetIcon(FALSE), static_cast<HICON>(0));
    EXPECT_NE(frame->m_hAccelTable, static_cast<HACCEL>(0));
    CString title;
    frame->GetWindowText(title);
    EXPECT_EQ(title, L"Frame Test");  // the document string's first field
    EXPECT_EQ(frame->GetStyle() & (FWS_ADDTOTITLE | FWS_PREFIXTITLE), FWS_ADDTOTITLE | FWS_PREFIXTITLE);

    // The accelerator reaches the frame through the application's pretranslation.
    CTestApp app;
    ShowWithFocus(app, frame);
    EXPECT_EQ(frame->GetDefaultAccelerator(), frame->m_hAccelTable);
    PressCtrl(app, 'K');
    EXPECT_EQ(Calls().Lines(), Lines{"command frame"});
    app.m_pMainWnd = nullptr;
}

TEST_F(FrameTest, KeysGoThroughTheFramesDefaultAcceleratorTable) {
    CTestFrame* frame = LoadTestFrame();
    ASSERT_NE(frame, nullptr);
    CTestApp app;
    ShowWithFocus(app, frame);
    ACCEL own{FVIRTKEY | FCONTROL, 'J', ID_CMD_FRAME};
    frame->ownAccelerators = ::CreateAcceleratorTable(&own, 1);
    PressCtrl(app, 'K');  // LoadFrame's table is not the frame's any more
    PressCtrl(app, 'J');
    EXPECT_EQ(Calls().Lines(), Lines{"command frame"});
    ::DestroyAcceleratorTable(frame->ownAccelerators);
    app.m_pMainWnd = nullptr;
}

TEST_F(FrameTest, SetIconKeepsTheBigAndTheSmallIconApart) {
    CTestFrame* frame = LoadTestFrame();
    ASSERT_NE(frame, nullptr);
    const HICON loaded = frame->GetIcon(TRUE);
    const HICON other = ::LoadIcon(0, IDI_APPLICATION);
    EXPECT_EQ(frame->SetIcon(other, FALSE), loaded);  // the previous small icon
    EXPECT_EQ(frame->GetIcon(FALSE), other);
    EXPECT_EQ(frame->GetIcon(TRUE), loaded);
}

TEST_F(FrameTest, AFrameThatCannotBeMadeIsDeletedAndLeavesNoWindow) {
    const struct {
        const char* name;
        CRuntimeClass* viewClass;
        UINT id;
    } cases[] = {
        {"no menu resource", RUNTIME_CLASS(CTestView), IDR_NO_MENU},
        {"view class that is no window", RUNTIME_CLASS(CNotAView), IDR_FRAME},
    };
    for (const auto& c : cases) {
        Calls().Clear();
        EXPECT_EQ(LoadTestFrame(c.viewClass, c.id), nullptr) << c.name;
        EXPECT_EQ(Calls().Lines(), Lines{"frame deleted"}) << c.name;
        EXPECT_FALSE(ThreadHasWindowTitled(L"Frame Test")) << c.name;
    }
}

// ---- layout --------------------------------------------------------------------------------------

TEST_F(FrameTest, ViewFillsWhatTheBarsLeaveAndFollowsTheFrame) {
    CTestFrame* frame = LoadTestFrame();
    ASSERT_NE(frame, nullptr);
    CWnd* view = frame->GetDescendantWindow(AFX_IDW_PANE_FIRST, TRUE);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(ChildRect(view), ClientOf(frame));

    CTopBar& bar = bar_;
    ASSERT_TRUE(bar.Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), frame, kBarId));
    frame->m_rectBorder = CRect(4, 0, 0, 6);  // kept free around the view
    frame->RecalcLayout();
    const CRect client = ClientOf(frame);
    EXPECT_EQ(ChildRect(&bar), CRect(0, 0, client.right, 30));
    EXPECT_EQ(ChildRect(view), CRect(4, 30, client.right, client.bottom - 6));

    frame->MoveWindow(50, 50, 500, 400);  // WM_SIZE lays the frame out at once
    const CRect smaller = ClientOf(frame);
    EXPECT_EQ(ChildRect(&bar), CRect(0, 0, smaller.right, 30));
    EXPECT_EQ(ChildRect(view), CRect(4, 30, smaller.right, smaller.bottom - 6));
}

TEST_F(FrameTest, SecondLayoutMovesNothingAndLeavesNoDelayedLayout) {
    CTestFrame* frame = LoadFrameWithBar();
    ASSERT_NE(frame, nullptr);
    frame->DelayRecalcLayout();
    frame->RecalcLayout();
    EXPECT_FALSE(frame->LayoutPending());
    Calls().Clear();
    frame->RecalcLayout();
    EXPECT_EQ(Calls().Lines(), Lines{"layout"});  // the view was not moved
    EXPECT_FALSE(frame->LayoutPending());
}

TEST_F(FrameTest, QueryLayoutMeasuresWithoutMovingAnything) {
    CTestFrame* frame = LoadFrameWithBar();
    ASSERT_NE(frame, nullptr);
    CTopBar& bar = bar_;
    frame->RecalcLayout();
    CWnd* view = frame->GetDescendantWindow(AFX_IDW_PANE_FIRST, TRUE);
    const CRect barBefore = ChildRect(&bar);
    const CRect viewBefore = ChildRect(view);

    bar.thickness = 50;
    Calls().Clear();
    CRect left;
    frame->RepositionBars(0, 0xFFFF, AFX_IDW_PANE_FIRST, reposQuery, &left);
    const CRect client = ClientOf(frame);
    EXPECT_EQ(left, CRect(0, 50, client.right, client.bottom));
    EXPECT_EQ(ChildRect(&bar), barBefore);
    EXPECT_EQ(ChildRect(view), viewBefore);
    EXPECT_TRUE(Calls().Lines().empty());
}

// ---- delayed layout ----------------------------------------------------------------------------------

class CProbeDialog : public CDialog {
public:
    explicit CProbeDialog(std::function<void()> probe) : CDialog(IDD_FORM_POPUP), probe_(std::move(probe)) {}

protected:
    afx_msg LRESULT OnKickIdle(WPARAM, LPARAM) {
        // The modal loop has gone idle: whatever idle work it ran has run.
        probe_();
        EndDialog(IDOK);
        return 0;
    }
    DECLARE_MESSAGE_MAP()

private:
    std::function<void()> probe_;
};
BEGIN_MESSAGE_MAP(CProbeDialog, CDialog)
ON_MESSAGE(WM_KICKIDLE, &CProbeDialog::OnKickIdle)
END_MESSAGE_MAP()

TEST_F(FrameTest, DelayedLayoutRunsAtIdleOfMainAndFloatingFramesOnly) {
    CTestApp app;
    CTestFrame* frame = ShowMainFrame(app);
    ASSERT_NE(frame, nullptr);
    // Another top-level frame of the thread, as a floating bar's frame is.
    auto* floating = new CTestFrame;
    ASSERT_TRUE(floating->Create(nullptr, L"floating", WS_POPUP | WS_VISIBLE, CRect(0, 0, 100, 100), frame));
    PumpWithIdle(app);

    for (CTestFrame* target : {frame, floating}) {
        Calls().Clear();
        target->DelayRecalcLayout();
        EXPECT_TRUE(target->LayoutPending());
        EXPECT_TRUE(Calls().Lines().empty()) << "laid out before idle";
        PumpWithIdle(app);
        EXPECT_EQ(Calls().Lines(), Lines{"layout"});
        EXPECT_FALSE(target->LayoutPending());
    }
    floating->DestroyWindow();
    app.m_pMainWnd = nullptr;
}

TEST_F(FrameTest, DelayedLayoutWaitsForTheEndOfNestedLoops) {
    CTestApp app;
    CTestFrame* frame = ShowMainFrame(app);
    ASSERT_NE(frame, nullptr);
    PumpWithIdle(app);

    const struct {
        const char* name;
        std::function<void(std::function<void()>)> runLoop;  // runs the probe inside the loop
    } loops[] = {
        {"modal dialog",
         [&](std::function<void()> probe) {
             CProbeDialog dialog(probe);
             EXPECT_EQ(dialog.DoModal(), IDOK);
         }},
        {"menu",
         [&](std::function<void()> probe) {
             frame->onProbe = [probe] {
                 probe();
                 ::EndMenu();
             };
             frame->PostMessage(WM_PROBE);
             CMenu* popup = frame->GetMenu()->GetSubMenu(0);
             popup->TrackPopupMenu(TPM_LEFTALIGN, 60, 60, frame);
             frame->onProbe = nullptr;
         }},
    };
    for (const auto& loop : loops) {
        Calls().Clear();
        frame->DelayRecalcLayout();
        bool probed = false;
        loop.runLoop([&] {
            probed = true;
            EXPECT_TRUE(frame->LayoutPending()) << loop.name;
        });
        EXPECT_TRUE(probed) << loop.name;
        EXPECT_EQ(Calls().Lines(), Lines{}) << loop.name << ": laid out inside the loop";
        PumpWithIdle(app);
        EXPECT_EQ(Calls().Lines(), Lines{"layout"}) << loop.name;
    }
    app.m_pMainWnd = nullptr;
}

// ---- scroll views and size limits -----------------------------------------------------------------------

class CTestScrollView : public CScrollView {
    DECLARE_DYNCREATE(CTestScrollView)

public:
    void OnDraw(CDC*) override {}
};
IMPLEMENT_DYNCREATE(CTestScrollView, CScrollView)

TEST_F(FrameTest, ScrollViewShowsBarsForWhatDoesNotFitAndScrollsWithinThem) {
    CTestFrame* frame = LoadTestFrame(RUNTIME_CLASS(CTestScrollView));
    ASSERT_NE(frame, nullptr);
    auto* view = static_cast<CScrollView*>(frame->GetDescendantWindow(AFX_IDW_PANE_FIRST, TRUE));
    ASSERT_NE(view, nullptr);
    const CRect full = ClientOf(view);
    view->SetScrollSizes(MM_TEXT, CSize(2000, 3000));  // page 300, line 30
    EXPECT_EQ(view->GetStyle() & (WS_HSCROLL | WS_VSCROLL), static_cast<DWORD>(WS_HSCROLL | WS_VSCROLL));
    const CRect client = ClientOf(view);
    EXPECT_EQ(client.Width(), full.Width() - ::GetSystemMetrics(SM_CXVSCROLL));
    EXPECT_EQ(client.Height(), full.Height() - ::GetSystemMetrics(SM_CYHSCROLL));
    const int last = 3000 - client.Height();

    const struct {
        const char* name;
        UINT message;
        WPARAM wParam;
        int expected;
    } steps[] = {
        {"line down", WM_VSCROLL, SB_LINEDOWN, 30},
        {"page down", WM_VSCROLL, SB_PAGEDOWN, 330},
        {"wheel notch down", WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), 420},
        {"thumb", WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 1234), 1234},
        {"bottom", WM_VSCROLL, SB_BOTTOM, last},
        {"line down at the end", WM_VSCROLL, SB_LINEDOWN, last},
        {"top", WM_VSCROLL, SB_TOP, 0},
        {"line up at the start", WM_VSCROLL, SB_LINEUP, 0},
    };
    for (const auto& step : steps) {
        view->SendMessage(step.message, step.wParam);
        EXPECT_EQ(view->GetScrollPosition(), CPoint(0, step.expected)) << step.name;
    }

    view->ScrollToPosition(CPoint(150, 600));
    CClientDC dc(view);
    view->OnPrepareDC(&dc);
    EXPECT_EQ(dc.GetViewportOrg(), CPoint(-150, -600));  // the drawing moves with the position

    // A total that fits: no bars, back at the origin.
    view->SetScrollSizes(MM_TEXT, CSize(100, 100));
    EXPECT_EQ(view->GetStyle() & (WS_HSCROLL | WS_VSCROLL), 0u);
    EXPECT_EQ(view->GetScrollPosition(), CPoint(0, 0));
    EXPECT_EQ(ClientOf(view), full);
}

// A frame that sets where it goes when maximised.
class CLimitedFrame : public CFrameWnd {
protected:
    afx_msg void OnGetMinMaxInfo(MINMAXINFO* info) {
        info->ptMaxPosition = CPoint(10, 20);
        info->ptMaxSize = CPoint(1200, 700);
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CLimitedFrame, CFrameWnd)
ON_WM_GETMINMAXINFO()
END_MESSAGE_MAP()

TEST_F(FrameTest, FramesMinMaxInfoLimitsItsMaximisedPlace) {
    auto* frame = new CLimitedFrame;
    ASSERT_TRUE(frame->LoadFrame(IDR_FRAME));
    frameHwnd_ = frame->m_hWnd;
    frame->ShowWindow(SW_SHOWMAXIMIZED);
    CRect rect;
    frame->GetWindowRect(&rect);
    EXPECT_EQ(rect, CRect(10, 20, 1210, 720));
}

// ---- commands -----------------------------------------------------------------------------------------

TEST_F(FrameTest, BarCommandsAndTheirMenuItemsGoToTheFramesBarVirtuals) {
    CTestFrame* frame = LoadTestFrame();
    ASSERT_NE(frame, nullptr);
    Calls().Clear();
    frame->SendMessage(WM_COMMAND, ID_VIEW_TOOLBAR);
    EXPECT_EQ(Calls().Lines(), Lines{"bar check 59392"});

    px::ui_testing::MenuScript script;
    script.Cancel();
    CMenu* viewMenu = frame->GetMenu()->GetSubMenu(1);
    viewMenu->TrackPopupMenu(TPM_LEFTALIGN, 60, 60, frame);
    ASSERT_EQ(script.Menus().size(), 1u);
    EXPECT_EQ(script.Menus()[0].items[0].flags & (MF_CHECKED | MF_GRAYED), static_cast<UINT>(MF_CHECKED));
}

// ---- documents, templates, File New ------------------------------------------------------------------

class FileNewTest : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        CTestDoc::failNew = false;
        app_.AddDocTemplate(new CSingleDocTemplate(IDR_FRAME, RUNTIME_CLASS(CTestDoc),
                                                   RUNTIME_CLASS(CTestFrame), RUNTIME_CLASS(CTestView)));
        app_.m_nCmdShow = SW_SHOWNORMAL;
    }
    void TearDown() override {
        if (app_.m_pMainWnd) frameHwnd_ = app_.m_pMainWnd->m_hWnd;
        FrameTest::TearDown();
    }

    CTestApp app_;
};

TEST_F(FileNewTest, ShellCommandFileNewMakesDocumentFrameAndView) {
    CCommandLineInfo info;
    ASSERT_TRUE(app_.ProcessShellCommand(info));
    auto* frame = dynamic_cast<CTestFrame*>(app_.m_pMainWnd);
    ASSERT_NE(frame, nullptr);
    CView* view = frame->GetActiveView();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->IsKindOf(RUNTIME_CLASS(CTestView)));
    EXPECT_EQ(view->GetDlgCtrlID(), static_cast<int>(AFX_IDW_PANE_FIRST));
    CDocument* doc = view->GetDocument();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(frame->GetActiveDocument(), doc);
    // Laid out when made (the view placed) and when first sized.
    EXPECT_EQ(Calls().Lines(), (Lines{"layout", "view moved", "layout", "doc new", "view initial update"}));
    EXPECT_TRUE(frame->IsWindowVisible());
    CString title;
    frame->GetWindowText(title);
    EXPECT_EQ(title, L"Untitled - Frame Test");

    // File New again starts the same document afresh in the same frame.
    Calls().Clear();
    app_.OnFileNew();
    EXPECT_EQ(app_.m_pMainWnd, frame);
    EXPECT_EQ(frame->GetActiveView(), view);
    EXPECT_EQ(view->GetDocument(), doc);
    EXPECT_EQ(Calls().Lines(), (Lines{"doc new", "view initial update"}));

    // Closing the frame ends the document with it and the application's loop.
    Calls().Clear();
    frame->SendMessage(WM_CLOSE);
    EXPECT_EQ(app_.m_pMainWnd, nullptr);
    EXPECT_EQ(Calls().Lines(), (Lines{"doc deleted", "frame deleted"}));
    MSG quit;
    EXPECT_TRUE(::PeekMessage(&quit, 0, WM_QUIT, WM_QUIT, PM_NOREMOVE));
}

TEST_F(FileNewTest, CommandsGoFromViewToDocumentFrameAndApplication) {
    CCommandLineInfo info;
    ASSERT_TRUE(app_.ProcessShellCommand(info));
    CWnd* frame = app_.m_pMainWnd;
    const struct {
        UINT id;
        const char* handler;
    } cases[] = {
        {ID_CMD_VIEW, "command view"},
        {ID_CMD_DOCUMENT, "command document"},
        {ID_CMD_FRAME, "command frame"},
        {ID_CMD_APPLICATION, "command application"},
    };
    for (const auto& c : cases) {
        Calls().Clear();
        frame->SendMessage(WM_COMMAND, c.id);
        EXPECT_EQ(Calls().Lines(), Lines{c.handler}) << c.id;
    }

    // Opening the menu enables the items with a handler on the route and greys the others.
    px::ui_testing::MenuScript script;
    script.Cancel();
    frame->GetMenu()->GetSubMenu(0)->TrackPopupMenu(TPM_LEFTALIGN, 60, 60, frame);
    ASSERT_EQ(script.Menus().size(), 1u);
    const auto& items = script.Menus()[0].items;
    ASSERT_EQ(items.size(), 5u);
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(items[i].flags & MF_GRAYED, 0u) << i;
    EXPECT_EQ(items[4].flags & MF_GRAYED, static_cast<UINT>(MF_GRAYED));
}

TEST_F(FileNewTest, CommandsOtherThanFileNewMakeNoWindow) {
    const struct {
        int command;
        BOOL result;
    } cases[] = {
        {CCommandLineInfo::FileNothing, TRUE},
        {CCommandLineInfo::FileOpen, FALSE},
        {CCommandLineInfo::FilePrint, FALSE},
    };
    for (const auto& c : cases) {
        CCommandLineInfo info;
        info.m_nShellCommand = c.command;
        info.m_strFileName = L"clip.dat";
        EXPECT_EQ(app_.ProcessShellCommand(info), c.result) << c.command;
        EXPECT_EQ(app_.m_pMainWnd, nullptr) << c.command;
    }
}

TEST_F(FileNewTest, ARefusedNewDocumentTakesItsFrameAndItselfAway) {
    CTestDoc::failNew = true;
    CCommandLineInfo info;
    EXPECT_FALSE(app_.ProcessShellCommand(info));
    EXPECT_EQ(app_.m_pMainWnd, nullptr);
    EXPECT_EQ(Calls().Lines(),
              (Lines{"layout", "view moved", "layout", "doc new", "doc deleted", "frame deleted"}));
    EXPECT_FALSE(ThreadHasWindowTitled(L"Frame Test"));
}

// ---- form views ----------------------------------------------------------------------------------------

class CTestForm : public CFormView {
    DECLARE_DYNCREATE(CTestForm)

public:
    CTestForm() : CFormView(IDD_FORM) {}
    CString name = L"camera 7";

protected:
    void DoDataExchange(CDataExchange* pDX) override { DDX_Text(pDX, IDC_FORM_NAME, name); }
};
IMPLEMENT_DYNCREATE(CTestForm, CFormView)

class CPopupForm : public CFormView {
    DECLARE_DYNCREATE(CPopupForm)

public:
    CPopupForm() : CFormView(IDD_FORM_POPUP) {}
    ~CPopupForm() override { Calls().Add("form deleted"); }
};
IMPLEMENT_DYNCREATE(CPopupForm, CFormView)

TEST_F(FrameTest, FormViewIsTheTemplateAsAChildViewWithItsData) {
    CTestFrame* frame = LoadTestFrame(RUNTIME_CLASS(CTestForm));
    ASSERT_NE(frame, nullptr);
    frame->InitialUpdateFrame(nullptr, TRUE);
    auto* form = dynamic_cast<CTestForm*>(frame->GetActiveView());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->GetDlgCtrlID(), static_cast<int>(AFX_IDW_PANE_FIRST));
    EXPECT_EQ(form->GetStyle() & (WS_CHILD | WS_VISIBLE), static_cast<DWORD>(WS_CHILD | WS_VISIBLE));
    EXPECT_EQ(ChildRect(form), ClientOf(frame));

    CString text;
    form->GetDlgItemText(IDC_FORM_NAME, text);
    EXPECT_EQ(text, L"camera 7");  // OnInitialUpdate moved the data in
    EXPECT_EQ(form->SendDlgItemMessage(IDC_FORM_FORMAT, CB_GETCOUNT), 2);
    form->SetDlgItemText(IDC_FORM_NAME, L"gate");
    EXPECT_TRUE(form->UpdateData(TRUE));
    EXPECT_EQ(form->name, L"gate");

    // Fitted, the frame shows the whole template and no more.
    form->ResizeParentToFit(FALSE);
    const CSize templateSize = form->GetTotalSize();
    EXPECT_EQ(ClientOf(form).Size(), templateSize);
    EXPECT_EQ(ChildRect(form), ClientOf(frame));
}

TEST_F(FrameTest, KeysInAFormReachTheFramesAcceleratorsAndTheDialogKeys) {
    CTestApp app;
    CTestFrame* frame = LoadTestFrame(RUNTIME_CLASS(CTestForm));
    ASSERT_NE(frame, nullptr);
    app.m_pMainWnd = frame;
    frame->InitialUpdateFrame(nullptr, TRUE);
    frame->SetForegroundWindow();
    CView* form = frame->GetActiveView();
    ASSERT_NE(form, nullptr);
    form->GetDlgItem(IDC_FORM_NAME)->SetFocus();
    Calls().Clear();

    const auto press = [&](std::vector<UINT> keys) {
        for (UINT key : keys) px::win::InjectKey(key, true);
        for (auto key = keys.rbegin(); key != keys.rend(); ++key) px::win::InjectKey(*key, false);
        PumpWithIdle(app);
    };
    press({VK_CONTROL, 'K'});  // the frame's accelerator, not a key for the dialog
    EXPECT_EQ(Calls().Lines(), Lines{"command frame"});
    press({VK_TAB});  // the dialog's navigation
    EXPECT_EQ(::GetDlgCtrlID(::GetFocus()), IDC_FORM_FORMAT);
    app.m_pMainWnd = nullptr;
}

TEST_F(FrameTest, PopUpTemplateIsRefusedAsAView) {
    EXPECT_EQ(LoadTestFrame(RUNTIME_CLASS(CPopupForm)), nullptr);
    EXPECT_EQ(Calls().Lines(), (Lines{"form deleted", "frame deleted"}));
    EXPECT_FALSE(ThreadHasWindowTitled(L"Not a view"));
}

}  // namespace
}  // namespace px::mfc::test
