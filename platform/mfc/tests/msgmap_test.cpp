// Message maps: each macro family hands its handler the message's arguments, unpacked, and
// answers with the handler's result.
#include <gtest/gtest.h>

#include "commctrl.h"
#include "px_mfc_testing/framework_test.h"

namespace px::mfc::test {
namespace {

constexpr UINT WM_PROBE = WM_USER + 5;
// ID_FIRST has a handler of its own, the ids after it up to ID_LAST share a range handler, and
// ID_LAST + 1 serves as the id nobody handles.
constexpr UINT ID_FIRST = 0x8100;
constexpr UINT ID_LAST = 0x8105;
// The number is handed out at run time, so it cannot be a constant; the message map refers to this
// variable, which has to be set before a message is dispatched.
UINT g_registered = ::RegisterWindowMessage(L"MessageMapTestMessage");

// Every handler logs its name and arguments; handles of windows are logged as "self", "other"
// or "none", so the table can name them.
class CProbeWnd : public CWnd {
public:
    HWND other = 0;

    // Compares handles, not object addresses, because the child has no CWnd of its own and reaches
    // a handler through a temporary one. A "?" matches no row of the tables, so a wrong window
    // fails the test.
    std::string Name(CWnd* wnd) const {
        if (!wnd) return "none";
        return wnd->m_hWnd == m_hWnd ? "self" : wnd->m_hWnd == other ? "other" : "?";
    }
    std::string Name(CDC* dc) const { return dc ? "dc" : "none"; }

protected:
    afx_msg int OnCreate(LPCREATESTRUCT cs) {
        Calls().Add("Create", cs->cx, cs->cy);
        return 0;
    }
    // Does not pass the message on, so WM_CLOSE leaves the window alive for the rows that follow
    // it in the table.
    afx_msg void OnClose() { Calls().Add("Close"); }
    afx_msg void OnSize(UINT type, int cx, int cy) { Calls().Add("Size", type, cx, cy); }
    afx_msg void OnMove(int x, int y) { Calls().Add("Move", x, y); }
    afx_msg void OnPaint() { Calls().Add("Paint"); }
    afx_msg BOOL OnEraseBkgnd(CDC* dc) {
        Calls().Add("EraseBkgnd", Name(dc));
        // The handlers that answer with a made-up number each use a different one, such as 7, 9
        // and 11, so that a result shows the handler's own value coming back and not a plain TRUE
        // or another handler's answer.
        return 7;
    }
    afx_msg void OnTimer(UINT_PTR id) { Calls().Add("Timer", id); }
    afx_msg void OnLButtonDown(UINT flags, CPoint p) { Calls().Add("LButtonDown", flags, p.x, p.y); }
    afx_msg void OnLButtonUp(UINT flags, CPoint p) { Calls().Add("LButtonUp", flags, p.x, p.y); }
    afx_msg void OnLButtonDblClk(UINT flags, CPoint p) { Calls().Add("LButtonDblClk", flags, p.x, p.y); }
    afx_msg void OnRButtonDown(UINT flags, CPoint p) { Calls().Add("RButtonDown", flags, p.x, p.y); }
    afx_msg void OnRButtonUp(UINT flags, CPoint p) { Calls().Add("RButtonUp", flags, p.x, p.y); }
    afx_msg void OnMButtonDown(UINT flags, CPoint p) { Calls().Add("MButtonDown", flags, p.x, p.y); }
    afx_msg void OnMButtonDblClk(UINT flags, CPoint p) { Calls().Add("MButtonDblClk", flags, p.x, p.y); }
    afx_msg void OnMouseMove(UINT flags, CPoint p) { Calls().Add("MouseMove", flags, p.x, p.y); }
    // The delta is the signed high word of wParam: -240 travels as 65296 and has to come back
    // negative. The flags are the low word alone.
    afx_msg BOOL OnMouseWheel(UINT flags, short delta, CPoint p) {
        Calls().Add("MouseWheel", flags, delta, p.x, p.y);
        return 9;
    }
    afx_msg void OnMouseHover(UINT flags, CPoint p) { Calls().Add("MouseHover", flags, p.x, p.y); }
    afx_msg void OnMouseLeave() { Calls().Add("MouseLeave"); }
    afx_msg BOOL OnSetCursor(CWnd* wnd, UINT hit, UINT message) {
        Calls().Add("SetCursor", Name(wnd), hit, message);
        return 11;
    }
    afx_msg void OnCaptureChanged(CWnd* wnd) { Calls().Add("CaptureChanged", Name(wnd)); }
    afx_msg void OnKeyDown(UINT ch, UINT repeat, UINT flags) { Calls().Add("KeyDown", ch, repeat, flags); }
    afx_msg void OnKeyUp(UINT ch, UINT repeat, UINT flags) { Calls().Add("KeyUp", ch, repeat, flags); }
    afx_msg void OnChar(UINT ch, UINT repeat, UINT flags) { Calls().Add("Char", ch, repeat, flags); }
    // Only logs, so SC_CLOSE does not go on to become a WM_CLOSE.
    afx_msg void OnSysCommand(UINT id, LPARAM lParam) { Calls().Add("SysCommand", id, lParam); }
    afx_msg void OnGetMinMaxInfo(MINMAXINFO* info) { Calls().Add("GetMinMaxInfo", info->ptMinTrackSize.x); }
    afx_msg BOOL OnQueryOpen() {
        Calls().Add("QueryOpen");
        return 13;
    }
    // Logs cx here and cy in the next handler; the test gives them 44 and 55, so the two messages
    // cannot be mistaken for each other.
    afx_msg void OnWindowPosChanging(WINDOWPOS* pos) { Calls().Add("WindowPosChanging", pos->cx); }
    afx_msg void OnWindowPosChanged(WINDOWPOS* pos) { Calls().Add("WindowPosChanged", pos->cy); }
    afx_msg void OnShowWindow(BOOL show, UINT status) { Calls().Add("ShowWindow", show, status); }
    afx_msg void OnActivate(UINT state, CWnd* wnd, BOOL minimized) {
        Calls().Add("Activate", state, Name(wnd), minimized);
    }
    afx_msg BOOL OnNcActivate(BOOL active) {
        Calls().Add("NcActivate", active);
        return 15;
    }
    afx_msg int OnMouseActivate(CWnd* desktop, UINT hit, UINT message) {
        Calls().Add("MouseActivate", Name(desktop), hit, message);
        return MA_NOACTIVATE;
    }
    afx_msg void OnNcCalcSize(BOOL valid, NCCALCSIZE_PARAMS* params) {
        Calls().Add("NcCalcSize", valid, params->rgrc[0].right);
    }
    afx_msg void OnNcPaint() { Calls().Add("NcPaint"); }
    afx_msg LRESULT OnNcHitTest(CPoint p) {
        Calls().Add("NcHitTest", p.x, p.y);
        return HTCAPTION;
    }
    afx_msg void OnNcLButtonDown(UINT hit, CPoint p) { Calls().Add("NcLButtonDown", hit, p.x, p.y); }
    afx_msg void OnNcLButtonUp(UINT hit, CPoint p) { Calls().Add("NcLButtonUp", hit, p.x, p.y); }
    afx_msg void OnNcLButtonDblClk(UINT hit, CPoint p) { Calls().Add("NcLButtonDblClk", hit, p.x, p.y); }
    afx_msg void OnNcMButtonDblClk(UINT hit, CPoint p) { Calls().Add("NcMButtonDblClk", hit, p.x, p.y); }
    afx_msg void OnNcMouseMove(UINT hit, CPoint p) { Calls().Add("NcMouseMove", hit, p.x, p.y); }
    afx_msg void OnHScroll(UINT code, UINT pos, CScrollBar* bar) {
        Calls().Add("HScroll", code, pos, Name(bar));
    }
    afx_msg void OnVScroll(UINT code, UINT pos, CScrollBar* bar) {
        Calls().Add("VScroll", code, pos, Name(bar));
    }
    // One handler serves several WM_CTLCOLOR messages, and kind tells them apart: it is the
    // message's distance from WM_CTLCOLORMSGBOX, so WM_CTLCOLORBTN gives 3 and WM_CTLCOLORSTATIC
    // 6.
    afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT kind) {
        Calls().Add("CtlColor", Name(dc), Name(wnd), kind);
        return 0x4321;
    }
    // Returns nothing, yet the table expects TRUE for the message: the map itself reports it as
    // handled.
    afx_msg void OnDrawItem(int id, LPDRAWITEMSTRUCT item) { Calls().Add("DrawItem", id, item->itemID); }
    afx_msg void OnMenuSelect(UINT item, UINT flags, HMENU menu) {
        Calls().Add("MenuSelect", item, flags, menu);
    }
    afx_msg void OnSettingChange(UINT flags, LPCTSTR section) {
        // Logs the length because the narrow stream of the log cannot print a wide string as text.
        Calls().Add("SettingChange", flags, CString(section).GetLength());
    }
    afx_msg void OnSysColorChange() { Calls().Add("SysColorChange"); }
    afx_msg BOOL OnCopyData(CWnd* wnd, COPYDATASTRUCT* data) {
        Calls().Add("CopyData", Name(wnd), data->dwData, data->cbData);
        return 17;
    }
    afx_msg void OnHotKey(UINT id, UINT key1, UINT key2) { Calls().Add("HotKey", id, key1, key2); }
    // A position of (-1, -1) is what Windows sends for a menu asked for by keyboard, so the sign
    // must survive the unpacking.
    afx_msg void OnContextMenu(CWnd* wnd, CPoint p) { Calls().Add("ContextMenu", Name(wnd), p.x, p.y); }

    afx_msg LRESULT OnProbe(WPARAM w, LPARAM l) {
        Calls().Add("Probe", w, l);
        return 19;
    }
    afx_msg LRESULT OnRegistered(WPARAM w, LPARAM l) {
        Calls().Add("Registered", w, l);
        return 21;
    }
    afx_msg void OnCommandFirst() { Calls().Add("Command"); }
    // Logs the offset from ID_FIRST, so the table can expect 3 for ID_FIRST + 3.
    afx_msg void OnCommandRange(UINT id) { Calls().Add("CommandRange", id - ID_FIRST); }
    afx_msg void OnClicked() { Calls().Add("Clicked"); }
    afx_msg void OnSelChange() { Calls().Add("SelChange"); }
    afx_msg void OnEditChange() { Calls().Add("EditChange"); }
    afx_msg void OnControl() { Calls().Add("Control"); }
    afx_msg void OnControlRange(UINT id) { Calls().Add("ControlRange", id); }
    // The handler returns nothing and answers through result, which the map turns into the return
    // value of WM_NOTIFY.
    afx_msg void OnListClick(NMHDR* header, LRESULT* result) {
        Calls().Add("ListClick", header->idFrom);
        *result = 23;
    }
    afx_msg void OnNotifyRange(UINT id, NMHDR* header, LRESULT* result) {
        Calls().Add("NotifyRange", id, header->code == NM_DBLCLK);
        *result = 25;
    }

    DECLARE_MESSAGE_MAP()
};

// The ON_WM_ macros take no handler, so each depends on a member with a fixed name and signature;
// renaming OnSize breaks its entry. The other macros name their handler and differ in what they
// match: a message, a command id, a notification code with an id, or a span of ids. The ids 101
// and 102 have entries for particular codes only, which the command test uses for its misses.
BEGIN_MESSAGE_MAP(CProbeWnd, CWnd)
ON_WM_CREATE()
ON_WM_CLOSE()
ON_WM_SIZE()
ON_WM_MOVE()
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_TIMER()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_LBUTTONDBLCLK()
ON_WM_RBUTTONDOWN()
ON_WM_RBUTTONUP()
ON_WM_MBUTTONDOWN()
ON_WM_MBUTTONDBLCLK()
ON_WM_MOUSEMOVE()
ON_WM_MOUSEWHEEL()
ON_WM_MOUSEHOVER()
ON_WM_MOUSELEAVE()
ON_WM_SETCURSOR()
ON_WM_CAPTURECHANGED()
ON_WM_KEYDOWN()
ON_WM_KEYUP()
ON_WM_CHAR()
ON_WM_SYSCOMMAND()
ON_WM_GETMINMAXINFO()
ON_WM_QUERYOPEN()
ON_WM_WINDOWPOSCHANGING()
ON_WM_WINDOWPOSCHANGED()
ON_WM_SHOWWINDOW()
ON_WM_ACTIVATE()
ON_WM_NCACTIVATE()
ON_WM_MOUSEACTIVATE()
ON_WM_NCCALCSIZE()
ON_WM_NCPAINT()
ON_WM_NCHITTEST()
ON_WM_NCLBUTTONDOWN()
ON_WM_NCLBUTTONUP()
ON_WM_NCLBUTTONDBLCLK()
ON_WM_NCMBUTTONDBLCLK()
ON_WM_NCMOUSEMOVE()
ON_WM_HSCROLL()
ON_WM_VSCROLL()
ON_WM_CTLCOLOR()
ON_WM_DRAWITEM()
ON_WM_MENUSELECT()
ON_WM_SETTINGCHANGE()
ON_WM_SYSCOLORCHANGE()
ON_WM_COPYDATA()
ON_WM_HOTKEY()
ON_WM_CONTEXTMENU()
ON_MESSAGE(WM_PROBE, &CProbeWnd::OnProbe)
ON_REGISTERED_MESSAGE(g_registered, &CProbeWnd::OnRegistered)
ON_COMMAND(ID_FIRST, &CProbeWnd::OnCommandFirst)
ON_COMMAND_RANGE(ID_FIRST + 1, ID_LAST, &CProbeWnd::OnCommandRange)
ON_BN_CLICKED(100, &CProbeWnd::OnClicked)
ON_CBN_SELCHANGE(101, &CProbeWnd::OnSelChange)
ON_EN_CHANGE(102, &CProbeWnd::OnEditChange)
ON_CONTROL(EN_KILLFOCUS, 102, &CProbeWnd::OnControl)
ON_CONTROL_RANGE(BN_DOUBLECLICKED, 200, 210, &CProbeWnd::OnControlRange)
ON_NOTIFY(NM_CLICK, 103, &CProbeWnd::OnListClick)
ON_NOTIFY_RANGE(NM_DBLCLK, 300, 310, &CProbeWnd::OnNotifyRange)
END_MESSAGE_MAP()

class MessageMapTest : public FrameworkTest {
protected:
    // The base goes first because it selects the display backend the windows need. The log is
    // cleared last, since creating the window already runs handlers such as OnCreate.
    void SetUp() override {
        FrameworkTest::SetUp();
        ASSERT_TRUE(wnd_.CreateEx(0, nullptr, L"probe", WS_POPUP, 10, 10, 200, 100, 0, 0));
        // A bare child window with no CWnd attached. Its id, 100, travels in the menu parameter,
        // as it does for any child window, and its handle later plays the sender or the other
        // window in the tables.
        otherWnd_ = ::CreateWindowEx(0, AfxRegisterWndClass(0), L"", WS_CHILD, 0, 0, 10, 10, wnd_.m_hWnd,
                                     static_cast<HMENU>(100), 0, nullptr);
        wnd_.other = otherWnd_;
        Calls().Clear();
    }
    // The window goes before the base drains the queue, so messages left by its destruction are
    // gone before the next test.
    void TearDown() override {
        wnd_.DestroyWindow();
        FrameworkTest::TearDown();
    }

    CProbeWnd wnd_;
    HWND otherWnd_ = 0;
};

// Logs WM_NCCREATE, the first message a window gets.
class CCreationWnd : public CWnd {
protected:
    afx_msg LRESULT OnNcCreate(WPARAM, LPARAM lParam) {
        // The second value tells whether the object already holds the handle of the window being
        // created; the test expects 1.
        Calls().Add("NcCreate", reinterpret_cast<LPCREATESTRUCT>(lParam)->cx,
                    m_hWnd == GetCurrentMessage()->hwnd);
        // WM_NCCREATE must reach the window's own procedure: an answer of 0 would abandon the
        // creation.
        return Default();
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CCreationWnd, CWnd)
ON_MESSAGE(WM_NCCREATE, &CCreationWnd::OnNcCreate)
END_MESSAGE_MAP()

TEST_F(MessageMapTest, ObjectsSeeTheirWindowsFirstMessage) {
    // The framework's own class and a control class of the window layer alike.
    for (LPCTSTR cls : {static_cast<LPCTSTR>(nullptr), L"Button"}) {
        // The log is shared, so without this the second class would be checked against the first
        // one's line.
        Calls().Clear();
        CCreationWnd wnd;
        ASSERT_TRUE(wnd.CreateEx(0, cls, L"", WS_POPUP, 0, 0, 120, 80, 0, 0));
        ASSERT_FALSE(Calls().Lines().empty());
        EXPECT_EQ(Calls().Lines().front(), "NcCreate 120 1");
        EXPECT_EQ(CWnd::FromHandlePermanent(wnd.m_hWnd), &wnd);
        EXPECT_EQ(CWnd::FromHandle(wnd.m_hWnd), &wnd);
    }
}

// One message to send and what must come of it: call is compared with the last log line, result
// with what SendMessage returns.
struct Case {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    const char* call;  // "" when the window's own handler must not run
    LRESULT result;
};

// Stands for the child window's handle in a table's wParam or lParam.
constexpr UINT kOther = 0x7FFFFF01;

TEST_F(MessageMapTest, EveryFamilyGetsItsArguments) {
    HDC dc = ::GetDC(wnd_.m_hWnd);
    // Each field set below gets a number of its own, so a handler handed the wrong structure or
    // field logs something the table does not expect.
    MINMAXINFO minMax;
    minMax.ptMinTrackSize.x = 33;
    WINDOWPOS pos;
    pos.cx = 44;
    pos.cy = 55;
    NCCALCSIZE_PARAMS ncParams;
    ncParams.rgrc[0].right = 66;
    DRAWITEMSTRUCT item;
    item.CtlType = ODT_BUTTON;
    item.itemID = 5;
    COPYDATASTRUCT data;
    data.dwData = 77;
    data.cbData = 3;
    const WCHAR section[] = L"intl";
    const auto addr = [](auto* p) { return reinterpret_cast<LPARAM>(p); };
    // Expected numbers are the decimal forms of what is sent: 0x1234 in the high word of
    // WM_KEYDOWN appears as 4660, 0xC01C in WM_KEYUP as 49180. Negative coordinates check sign
    // extension in moves, mouse messages and hit tests.
    const Case cases[] = {
        {WM_CLOSE, 0, 0, "Close", 0},
        {WM_SIZE, SIZE_MAXIMIZED, MAKELPARAM(640, 480), "Size 2 640 480", 0},
        {WM_MOVE, 0, MAKELPARAM(-5, 7), "Move -5 7", 0},
        {WM_PAINT, 0, 0, "Paint", 0},
        {WM_ERASEBKGND, dc, 0, "EraseBkgnd dc", 7},
        {WM_TIMER, 42, 0, "Timer 42", 0},
        {WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(-3, 4), "LButtonDown 1 -3 4", 0},
        {WM_LBUTTONUP, 0, MAKELPARAM(3, 4), "LButtonUp 0 3 4", 0},
        {WM_LBUTTONDBLCLK, MK_LBUTTON | MK_CONTROL, MAKELPARAM(1, 2), "LButtonDblClk 9 1 2", 0},
        {WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(5, 6), "RButtonDown 2 5 6", 0},
        {WM_RBUTTONUP, 0, MAKELPARAM(5, 6), "RButtonUp 0 5 6", 0},
        {WM_MBUTTONDOWN, MK_MBUTTON, MAKELPARAM(7, 8), "MButtonDown 16 7 8", 0},
        {WM_MBUTTONDBLCLK, MK_MBUTTON, MAKELPARAM(7, 8), "MButtonDblClk 16 7 8", 0},
        {WM_MOUSEMOVE, MK_SHIFT, MAKELPARAM(9, -10), "MouseMove 4 9 -10", 0},
        {WM_MOUSEWHEEL, MAKEWPARAM(MK_SHIFT, static_cast<WORD>(-240)), MAKELPARAM(300, 200),
         "MouseWheel 4 -240 300 200", 9},
        {WM_MOUSEHOVER, 0, MAKELPARAM(2, 3), "MouseHover 0 2 3", 0},
        {WM_MOUSELEAVE, 0, 0, "MouseLeave", 0},
        {WM_SETCURSOR, kOther, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE), "SetCursor other 1 512", 11},
        {WM_CAPTURECHANGED, 0, kOther, "CaptureChanged other", 0},
        {WM_KEYDOWN, VK_F1, MAKELPARAM(3, 0x1234), "KeyDown 112 3 4660", 0},
        {WM_KEYUP, VK_RETURN, MAKELPARAM(1, 0xC01C), "KeyUp 13 1 49180", 0},
        {WM_CHAR, L'x', MAKELPARAM(2, 0), "Char 120 2 0", 0},
        {WM_SYSCOMMAND, SC_CLOSE, 99, "SysCommand 61536 99", 0},
        {WM_GETMINMAXINFO, 0, addr(&minMax), "GetMinMaxInfo 33", 0},
        {WM_QUERYOPEN, 0, 0, "QueryOpen", 13},
        {WM_WINDOWPOSCHANGING, 0, addr(&pos), "WindowPosChanging 44", 0},
        {WM_WINDOWPOSCHANGED, 0, addr(&pos), "WindowPosChanged 55", 0},
        {WM_SHOWWINDOW, TRUE, 3, "ShowWindow 1 3", 0},
        {WM_ACTIVATE, MAKEWPARAM(WA_CLICKACTIVE, 1), kOther, "Activate 2 other 1", 0},
        {WM_NCACTIVATE, TRUE, 0, "NcActivate 1", 15},
        {WM_MOUSEACTIVATE, kOther, MAKELPARAM(HTCAPTION, WM_LBUTTONDOWN), "MouseActivate other 2 513",
         MA_NOACTIVATE},
        {WM_NCCALCSIZE, TRUE, addr(&ncParams), "NcCalcSize 1 66", 0},
        {WM_NCPAINT, 1, 0, "NcPaint", 0},
        {WM_NCHITTEST, 0, MAKELPARAM(-20, 30), "NcHitTest -20 30", HTCAPTION},
        {WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(11, 12), "NcLButtonDown 2 11 12", 0},
        {WM_NCLBUTTONUP, HTCAPTION, MAKELPARAM(11, 12), "NcLButtonUp 2 11 12", 0},
        {WM_NCLBUTTONDBLCLK, HTCAPTION, MAKELPARAM(11, 12), "NcLButtonDblClk 2 11 12", 0},
        {WM_NCMBUTTONDBLCLK, HTCAPTION, MAKELPARAM(13, 14), "NcMButtonDblClk 2 13 14", 0},
        {WM_NCMOUSEMOVE, HTBOTTOM, MAKELPARAM(13, 14), "NcMouseMove 15 13 14", 0},
        {WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, 77), 0, "HScroll 5 77 none", 0},
        {WM_VSCROLL, MAKEWPARAM(SB_PAGEDOWN, 0), 0, "VScroll 3 0 none", 0},
        {WM_CTLCOLORSTATIC, dc, kOther, "CtlColor dc other 6", 0x4321},
        {WM_CTLCOLORBTN, dc, kOther, "CtlColor dc other 3", 0x4321},
        {WM_CTLCOLORDLG, dc, kOther, "CtlColor dc other 4", 0x4321},
        {WM_DRAWITEM, 100, addr(&item), "DrawItem 100 5", TRUE},
        {WM_MENUSELECT, MAKEWPARAM(0x8001, MF_POPUP), 0x77, "MenuSelect 32769 16 119", 0},
        {WM_SETTINGCHANGE, 0x2F, addr(section), "SettingChange 47 4", 0},
        {WM_SYSCOLORCHANGE, 0, 0, "SysColorChange", 0},
        {WM_COPYDATA, kOther, addr(&data), "CopyData other 77 3", 17},
        {WM_HOTKEY, 4, MAKELPARAM(2, 'K'), "HotKey 4 2 75", 0},
        {WM_CONTEXTMENU, kOther, MAKELPARAM(-1, -1), "ContextMenu other -1 -1", 0},
        {WM_PROBE, 1, 2, "Probe 1 2", 19},
        {g_registered, 3, 4, "Registered 3 4", 21},
    };
    for (const Case& c : cases) {
        // Makes Last give "" when no handler runs, instead of the previous row's line.
        Calls().Clear();
        // kOther is replaced here because the child's handle exists only at run time. The table
        // must therefore not use 0x7FFFFF01 as an ordinary argument.
        const WPARAM w = c.wParam == kOther ? otherWnd_ : c.wParam;
        const LPARAM l = c.lParam == kOther ? static_cast<LPARAM>(otherWnd_) : c.lParam;
        const LRESULT result = ::SendMessage(wnd_.m_hWnd, c.message, w, l);
        EXPECT_EQ(Calls().Last(), c.call) << "message 0x" << std::hex << c.message;
        EXPECT_EQ(result, c.result) << "message 0x" << std::hex << c.message;
    }
    ::ReleaseDC(wnd_.m_hWnd, dc);
}

TEST_F(MessageMapTest, CommandsAndNotificationsByIdCodeAndRange) {
    // The id stands both here and in wParam of the WM_NOTIFY rows, as a control would send it.
    NMHDR click{otherWnd_, 103, NM_CLICK};
    NMHDR doubleClick{otherWnd_, 305, NM_DBLCLK};
    // The same id as click with another code, so a map that looked at ids alone would call
    // OnListClick and fail the row.
    NMHDR otherCode{otherWnd_, 103, NM_RCLICK};
    const auto notify = [](NMHDR& h) { return reinterpret_cast<LPARAM>(&h); };
    // A non-zero lParam marks a WM_COMMAND as a control's notification; with 0 it is a menu or
    // accelerator command.
    const auto control = static_cast<LPARAM>(otherWnd_);
    // For WM_COMMAND the result is 1 when a handler ran and 0 when none did. MAKEWPARAM(ID_FIRST,
    // 1) carries 1 in the high word, which marks an accelerator here and must not be read as a
    // notification code. 207 falls in the range 200 to 210, 305 in 300 to 310.
    const Case cases[] = {
        // Menu and accelerator commands (no control).
        {WM_COMMAND, ID_FIRST, 0, "Command", 1},
        {WM_COMMAND, MAKEWPARAM(ID_FIRST, 1), 0, "Command", 1},  // an accelerator
        {WM_COMMAND, ID_FIRST + 3, 0, "CommandRange 3", 1},
        {WM_COMMAND, ID_LAST + 1, 0, "", 0},
        // Control notifications by code and id.
        {WM_COMMAND, MAKEWPARAM(100, BN_CLICKED), control, "Clicked", 1},
        {WM_COMMAND, MAKEWPARAM(101, CBN_SELCHANGE), control, "SelChange", 1},
        {WM_COMMAND, MAKEWPARAM(102, EN_CHANGE), control, "EditChange", 1},
        {WM_COMMAND, MAKEWPARAM(102, EN_KILLFOCUS), control, "Control", 1},
        {WM_COMMAND, MAKEWPARAM(102, EN_SETFOCUS), control, "", 0},
        {WM_COMMAND, MAKEWPARAM(101, BN_CLICKED), control, "", 0},
        {WM_COMMAND, MAKEWPARAM(207, BN_DOUBLECLICKED), control, "ControlRange 207", 1},
        // WM_NOTIFY by code and id; the handler's answer is the message's result.
        {WM_NOTIFY, 103, notify(click), "ListClick 103", 23},
        {WM_NOTIFY, 305, notify(doubleClick), "NotifyRange 305 1", 25},
        {WM_NOTIFY, 103, notify(otherCode), "", 0},
    };
    for (const Case& c : cases) {
        Calls().Clear();
        const LRESULT result = ::SendMessage(wnd_.m_hWnd, c.message, c.wParam, c.lParam);
        EXPECT_EQ(Calls().Last(), c.call) << "wParam 0x" << std::hex << c.wParam;
        EXPECT_EQ(result, c.result) << "wParam 0x" << std::hex << c.wParam;
    }
}

TEST_F(MessageMapTest, UnmappedMessagesGoToTheWindowsProcedure) {
    // A class procedure answering WM_USER + 9 with 5, under the framework's subclassing.
    static const LPCTSTR cls = [] {
        // Static initialisation runs this once per process, so a repeated run of the test does not
        // register the class again.
        WNDCLASS wc;
        wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
            return m == WM_USER + 9 ? 5 : ::DefWindowProc(h, m, w, l);
        };
        wc.lpszClassName = L"MessageMapTestClass";
        ::RegisterClass(&wc);
        return wc.lpszClassName;
    }();
    CProbeWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, cls, L"", WS_POPUP, 0, 0, 50, 50, 0, 0));
    // CProbeWnd maps nothing to WM_USER + 9, so the 5 has to come from the class procedure beneath
    // the subclassing.
    EXPECT_EQ(::SendMessage(wnd.m_hWnd, WM_USER + 9, 0, 0), 5);
    // The class procedure would pass WM_PROBE to DefWindowProc and give 0, so 19 shows that the
    // map is asked before it.
    EXPECT_EQ(::SendMessage(wnd.m_hWnd, WM_PROBE, 0, 0), 19) << "mapped messages first";
}

}  // namespace
}  // namespace px::mfc::test
