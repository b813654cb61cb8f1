// Frames with docked bars for docking tests: bars with the sizes a sizing bar answers, frames
// built like the programs' main frames, and drags with the mouse.
//
// The fixtures run on the headless backend; a test program compiled with PX_DOCKING_BACKEND
// "sdl" runs the same tests on the sdl backend (under the gui label).
#pragma once

#include <map>
#include <vector>

#include "px_mfc_testing/framework_test.h"
#include "px_mfc_testing/test_frame.h"
#include "win_display.h"

// Rectangles, sizes and points as failures show them.
inline void PrintTo(const CRect& r, std::ostream* os) {
    *os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}
inline void PrintTo(const CSize& s, std::ostream* os) { *os << s.cx << " x " << s.cy; }
inline void PrintTo(const CPoint& p, std::ostream* os) { *os << "(" << p.x << ", " << p.y << ")"; }

namespace px::mfc::test {

// A bar with a docked size per orientation and a floating size, answering the dock bar's row
// layout (length -1) and the drag's questions as a sizing bar does. It counts its moves and
// records the modes it was asked for.
class CTestBar : public CControlBar {
public:
    CTestBar(CSize sizeHorz, CSize sizeVert, CSize sizeFloat)
        : sizeHorz_(sizeHorz), sizeVert_(sizeVert), sizeFloat_(sizeFloat) {}

    BOOL Create(CWnd* parent, UINT id, LPCTSTR title) {
        // As a sizing bar: the CBRS_ bits are the bar's, the rest the window's.
        m_dwStyle = CBRS_TOP | CBRS_SIZE_DYNAMIC;
        if (!CWnd::Create(nullptr, title, WS_CHILD | WS_VISIBLE, CRect(), parent, id)) return FALSE;
        EnableDocking(CBRS_ALIGN_ANY);
        return TRUE;
    }

    CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override {
        if (bStretch) return bHorz ? CSize(32767, sizeHorz_.cy) : CSize(sizeVert_.cx, 32767);
        return bHorz ? sizeHorz_ : sizeVert_;
    }
    CSize CalcDynamicLayout(int nLength, DWORD dwMode) override {
        modes_.push_back({nLength, dwMode});
        if (dwMode & (LM_HORZDOCK | LM_VERTDOCK)) return CalcFixedLayout(FALSE, (dwMode & LM_HORZDOCK) != 0);
        if (nLength > 0 && !(dwMode & (LM_MRUWIDTH | LM_COMMIT))) {
            if (dwMode & LM_LENGTHY)
                sizeFloat_.cy = nLength;
            else
                sizeFloat_.cx = nLength;
        }
        return sizeFloat_;
    }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_WINDOWPOSCHANGED) {
            const auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
            if ((pos->flags & (SWP_NOMOVE | SWP_NOSIZE)) != (SWP_NOMOVE | SWP_NOSIZE)) ++moves_;
        }
        return CControlBar::WindowProc(message, wParam, lParam);
    }

    struct Ask {
        int length;
        DWORD mode;
    };
    const std::vector<Ask>& Asked() const { return modes_; }
    int Moves() const { return moves_; }
    CSize sizeHorz_, sizeVert_, sizeFloat_;

private:
    std::vector<Ask> modes_;
    int moves_ = 0;
};

// Where every window under `root` is, by handle (screen coordinates) and whether it shows.
inline std::map<HWND, std::pair<CRect, bool>> Snapshot(HWND root) {
    std::map<HWND, std::pair<CRect, bool>> windows;
    std::vector<HWND> todo{root};
    while (!todo.empty()) {
        HWND hwnd = todo.back();
        todo.pop_back();
        CRect rect;
        ::GetWindowRect(hwnd, &rect);
        windows[hwnd] = {rect, ::IsWindowVisible(hwnd) != FALSE};
        for (HWND child = ::GetWindow(hwnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
            todo.push_back(child);
    }
    return windows;
}

// A window's rectangle in its parent's client coordinates.
inline CRect InParent(CWnd* wnd) {
    CRect rect;
    wnd->GetWindowRect(&rect);
    wnd->GetParent()->ScreenToClient(&rect);
    return rect;
}

// The entries of a dock bar's array: 0 for NULL, the control id of a bar, -id of a placeholder.
inline std::vector<int> Entries(CDockBar* dockBar) {
    std::vector<int> entries;
    for (INT_PTR i = 0; i < dockBar->m_arrBars.GetSize(); ++i) {
        void* entry = dockBar->m_arrBars[i];
        if (!entry)
            entries.push_back(0);
        else if (IsPlaceHolder(entry))
            entries.push_back(-static_cast<int>(reinterpret_cast<UINT_PTR>(entry)));
        else
            entries.push_back(static_cast<CControlBar*>(entry)->GetDlgCtrlID());
    }
    return entries;
}

// The display backend of the tests: headless, or what the build names (the same tests on sdl).
#ifndef PX_DOCKING_BACKEND
#define PX_DOCKING_BACKEND "headless"
#endif

// A shown frame of a known size with its view (MakeFrame, MakeView), and the user's drags and
// double clicks on its bars.
class DockingTest : public FrameworkTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(px::win::SelectDisplayBackend(PX_DOCKING_BACKEND));
        Calls().Clear();
        Pump();
    }
    void TearDown() override {
        if (frame_ && ::IsWindow(frameHwnd_)) frame_->DestroyWindow();
        FrameworkTest::TearDown();
    }

    // A frame of client size 1000 x 700 at (100, 80), shown.
    void MakeFrame() {
        frame_ = new CTestFrame;
        CRect rect(100, 80, 1100, 780);
        ::AdjustWindowRectEx(&rect, WS_OVERLAPPEDWINDOW, FALSE, 0);
        ASSERT_TRUE(frame_->Create(nullptr, L"Frame", WS_OVERLAPPEDWINDOW, rect));
        frameHwnd_ = frame_->m_hWnd;
        frame_->ShowWindow(SW_SHOW);
    }
    // The view: what the bars leave of the client area.
    void MakeView() {
        ASSERT_TRUE(
            view_.Create(nullptr, L"view", WS_CHILD | WS_VISIBLE, CRect(), frame_, AFX_IDW_PANE_FIRST));
    }
    CDockBar* Dock(UINT id) { return static_cast<CDockBar*>(frame_->GetControlBar(id)); }
    // A screen point of the frame's client area.
    CPoint Client(int x, int y) {
        CPoint pt(x, y);
        frame_->ClientToScreen(&pt);
        return pt;
    }
    // Presses at a point of `from` (client coordinates), moves through the screen points and
    // releases at the last one; runs it all. Moves in a row may merge in the queue; with
    // `apart`, a key between them keeps each one seen.
    void Drag(CWnd* from, CPoint press, std::initializer_list<CPoint> screenPoints, bool apart = false) {
        px::win::InjectMouse(from->m_hWnd, press.x, press.y, WM_LBUTTONDOWN);
        CPoint last;
        for (CPoint pt : screenPoints) {
            frame_->ScreenToClient(&pt);
            px::win::InjectMouse(frame_->m_hWnd, pt.x, pt.y, WM_MOUSEMOVE);
            if (apart) {
                px::win::InjectKey(VK_PAUSE, true);
                px::win::InjectKey(VK_PAUSE, false);
            }
            last = pt;
        }
        px::win::InjectMouse(frame_->m_hWnd, last.x, last.y, WM_LBUTTONUP);
        Pump();
    }
    void DragThrough(CWnd* from, CPoint press, std::initializer_list<CPoint> screenPoints) {
        Drag(from, press, screenPoints, true);
    }
    void DoubleClick(CWnd* on, CPoint at) {
        for (int i = 0; i < 2; ++i) {
            px::win::InjectMouse(on->m_hWnd, at.x, at.y, WM_LBUTTONDOWN);
            px::win::InjectMouse(on->m_hWnd, at.x, at.y, WM_LBUTTONUP);
        }
        Pump();
    }

    CFrameWnd* frame_ = nullptr;
    HWND frameHwnd_ = 0;
    CWnd view_;
};

// A frame shaped as Ostrel's main frame before its docking bars come: the view, a flat tool bar
// (open, a separator, save) in a rebar, and docking enabled on every side. Tests dock their own
// bars into it.
class MainFrameTest : public DockingTest {
protected:
    void SetUp() override {
        DockingTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(MakeFrame());
        ASSERT_NO_FATAL_FAILURE(MakeView());
        ASSERT_TRUE(toolBar_.CreateEx(frame_, TBSTYLE_FLAT,
                                      WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP | CBRS_TOOLTIPS | CBRS_FLYBY));
        const UINT buttons[] = {kCmdOpen, ID_SEPARATOR, kCmdSave};
        ASSERT_TRUE(toolBar_.SetButtons(buttons, 3));
        toolBar_.SetSizes(CSize(39, 38), CSize(32, 31));
        ASSERT_TRUE(reBar_.Create(frame_));
        ASSERT_TRUE(reBar_.AddBar(&toolBar_, nullptr, nullptr, RBBS_GRIPPERALWAYS | RBBS_FIXEDBMP));
        frame_->EnableDocking(CBRS_ALIGN_ANY);
    }

    CToolBar toolBar_;
    CReBar reBar_;
};

constexpr UINT kLeftTop = 50000, kLeftBelow = 50001, kBottom = 50002;

// The main frame with bars where Ostrel docks its own: two docked left at the same rectangle
// (the device tree and the group tree), one at the bottom (the log list).
class OstrelFrameTest : public MainFrameTest {
protected:
    void SetUp() override {
        MainFrameTest::SetUp();
        ASSERT_TRUE(leftTop_.Create(frame_, kLeftTop, L"Devices"));
        ASSERT_TRUE(leftBelow_.Create(frame_, kLeftBelow, L"Groups"));
        ASSERT_TRUE(bottom_.Create(frame_, kBottom, L"Events"));
        frame_->DockControlBar(&leftTop_, AFX_IDW_DOCKBAR_LEFT, &kLeftRect);
        frame_->DockControlBar(&leftBelow_, AFX_IDW_DOCKBAR_LEFT, &kLeftRect);
        frame_->DockControlBar(&bottom_, AFX_IDW_DOCKBAR_BOTTOM);
        frame_->RecalcLayout();
        barHeight_ = static_cast<int>(reBar_.GetReBarCtrl().GetBarHeight());
    }

    // The left bars' rectangle, in screen coordinates (the frame's client area starts at 100, 80).
    static constexpr RECT kLeftRect{0, 200, 200, 300};
    CTestBar leftTop_{CSize(260, 100), CSize(260, 100), CSize(260, 100)};
    CTestBar leftBelow_{CSize(260, 100), CSize(260, 100), CSize(260, 100)};
    CTestBar bottom_{CSize(100, 200), CSize(100, 200), CSize(100, 200)};
    int barHeight_ = 0;
};

}  // namespace px::mfc::test
