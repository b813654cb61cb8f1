// CWnd members over the window layer and the framework's own state: placements, the text a
// WM_SETTEXT handler lets through, tool hit tests on child controls, and the current message
// as a subclassing hook sets it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codepage.h"
#include "px_mfc_testing/framework_test.h"

namespace px::mfc::test {
namespace {

// Refuses texts starting with '!' and keeps the others as the window layer does.
class CGuardedWnd : public CWnd {
protected:
    afx_msg int OnSetText(LPCTSTR text) {
        Calls().Add("SetText", px::ToUtf8(text));
        return text[0] == L'!' ? FALSE : CWnd::OnSetText(text);
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CGuardedWnd, CWnd)
ON_WM_SETTEXT()
END_MESSAGE_MAP()

TEST_F(FrameworkTest, ASetTextHandlerDecidesWhetherTheTextIsKept) {
    CGuardedWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, L"first", WS_POPUP, 0, 0, 50, 50, 0, 0));
    EXPECT_EQ(wnd.SendMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"second")), TRUE);
    EXPECT_EQ(wnd.SendMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"!third")), FALSE);
    CString text;
    wnd.GetWindowText(text);
    EXPECT_EQ(text, L"second");
    EXPECT_EQ(Calls().Lines(), (std::vector<std::string>{"SetText second", "SetText !third"}));
    wnd.DestroyWindow();
}

TEST_F(FrameworkTest, APlacementSavedWhileMaximisedBringsTheWindowBack) {
    CWnd wnd;
    ASSERT_TRUE(
        wnd.CreateEx(0, nullptr, L"placed", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 30, 300, 200, 0, 0));
    wnd.ShowWindow(SW_MAXIMIZE);
    WINDOWPLACEMENT saved;
    ASSERT_TRUE(wnd.GetWindowPlacement(&saved));
    EXPECT_EQ(saved.showCmd, static_cast<UINT>(SW_SHOWMAXIMIZED));
    EXPECT_EQ(CRect(saved.rcNormalPosition), CRect(40, 30, 340, 230));
    EXPECT_EQ(saved.ptMaxPosition.x, -1);

    // Full screen and back, as the playback frame does it.
    wnd.ShowWindow(SW_RESTORE);
    wnd.ModifyStyle(WS_CAPTION | WS_THICKFRAME, 0, SWP_FRAMECHANGED);
    wnd.MoveWindow(0, 0, 1920, 1080);
    wnd.ModifyStyle(0, WS_CAPTION | WS_THICKFRAME, SWP_FRAMECHANGED);
    ASSERT_TRUE(wnd.SetWindowPlacement(&saved));
    EXPECT_TRUE(wnd.IsZoomed());
    wnd.ShowWindow(SW_RESTORE);
    CRect rect;
    wnd.GetWindowRect(&rect);
    EXPECT_EQ(rect, CRect(40, 30, 340, 230));
    wnd.DestroyWindow();
}

TEST_F(FrameworkTest, ToolHitTestsFindTheChildControlUnderThePoint) {
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, L"tools", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, 0, 0));
    const auto child = [&](LPCWSTR cls, DWORD style, CRect r, int id) {
        return ::CreateWindowEx(0, cls, L"", WS_CHILD | style, r.left, r.top, r.Width(), r.Height(),
                                parent.m_hWnd, static_cast<HMENU>(id), 0, nullptr);
    };
    const HWND apply = child(L"Button", WS_VISIBLE, CRect(10, 10, 60, 30), 10);
    const HWND name = child(L"Edit", WS_VISIBLE, CRect(70, 10, 150, 30), 11);
    const HWND off = child(L"Button", WS_VISIBLE | WS_DISABLED, CRect(10, 40, 60, 60), 12);
    child(L"Button", 0, CRect(70, 40, 150, 60), 13);
    child(L"Static", WS_VISIBLE, CRect(10, 70, 60, 90), -1);
    struct Case {
        CPoint point;
        INT_PTR hit;
        HWND tool;
        UINT flags;
    };
    const Case cases[] = {
        {CPoint(20, 20), 10, apply, TTF_IDISHWND},
        {CPoint(80, 20), 11, name, TTF_IDISHWND | TTF_NOTBUTTON | TTF_CENTERTIP},
        {CPoint(20, 50), 12, off, TTF_IDISHWND},  // disabled controls show tips too
        {CPoint(80, 50), -1, 0, 0},               // hidden
        {CPoint(20, 80), -1, 0, 0},               // a label without an id
        {CPoint(180, 90), -1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.point.x * 1000 + c.point.y);
        TOOLINFO info;
        EXPECT_EQ(parent.OnToolHitTest(c.point, &info), c.hit);
        EXPECT_EQ(info.uFlags, c.flags);
        if (!c.tool) continue;
        EXPECT_EQ(info.hwnd, parent.m_hWnd);
        EXPECT_EQ(info.uId, static_cast<UINT_PTR>(c.tool));
        EXPECT_EQ(info.lpszText, LPSTR_TEXTCALLBACK);
    }
    EXPECT_EQ(parent.OnToolHitTest(CPoint(20, 20), nullptr), 10);
    parent.DestroyWindow();
}

// A hook procedure put over a framework window, as a toolkit's subclassing chain does: while
// it handles a message, that message is the current one, and the framework's comes back after.
WNDPROC g_underHook = nullptr;
LRESULT HookProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    const ScopedCurrentMessage current(hwnd, msg, wParam, lParam);
    if (msg == WM_APP + 1) Calls().Add("hook sees", CWnd::GetCurrentMessage()->message - WM_APP);
    return ::CallWindowProc(g_underHook, hwnd, msg, wParam, lParam);
}

class CHookedWnd : public CWnd {
public:
    HWND hooked = 0;

protected:
    afx_msg LRESULT OnOuter(WPARAM, LPARAM) {
        ::SendMessage(hooked, WM_APP + 1, 0, 0);
        Calls().Add("after hook", CWnd::GetCurrentMessage()->message - WM_APP);
        // Default() passes on the framework's own message, not the hook's.
        return Default();
    }
    afx_msg LRESULT OnInner(WPARAM, LPARAM) {
        Calls().Add("handler sees", CWnd::GetCurrentMessage()->message - WM_APP);
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CHookedWnd, CWnd)
ON_MESSAGE(WM_APP + 2, &CHookedWnd::OnOuter)
ON_MESSAGE(WM_APP + 1, &CHookedWnd::OnInner)
END_MESSAGE_MAP()

TEST_F(FrameworkTest, AHookSetsTheCurrentMessageWhileItRuns) {
    CHookedWnd outer, inner;
    ASSERT_TRUE(outer.CreateEx(0, nullptr, L"outer", WS_POPUP, 0, 0, 10, 10, 0, 0));
    ASSERT_TRUE(inner.CreateEx(0, nullptr, L"inner", WS_POPUP, 0, 0, 10, 10, 0, 0));
    outer.hooked = inner.m_hWnd;
    g_underHook = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtr(inner.m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(HookProc)));
    outer.SendMessage(WM_APP + 2);
    EXPECT_EQ(Calls().Lines(), (std::vector<std::string>{"hook sees 1", "handler sees 1", "after hook 2"}));
    ::SetWindowLongPtr(inner.m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_underHook));
    inner.DestroyWindow();
    outer.DestroyWindow();
}

}  // namespace
}  // namespace px::mfc::test
