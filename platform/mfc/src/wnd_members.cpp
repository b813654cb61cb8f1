// CWnd's members over the window layer's calls.
#include <algorithm>
#include <vector>

#include "afx_cmdui.h"
#include "afx_frame.h"
#include "afx_gdi.h"
#include "afx_wnd.h"
#include "winuser.h"

// ---- messages ---------------------------------------------------------------------------------

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
    // Returns after the window has handled the message, so pointers to local data are fine here,
    // unlike in PostMessage.
    return ::SendMessage(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
    // Returns before the message is handled, so whatever the parameters point to must live until
    // then.
    return ::PostMessage(m_hWnd, message, wParam, lParam);
}

void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL bDeep, BOOL bOnlyPerm) {
    // The children are listed first: a handler may create or destroy windows.
    std::vector<HWND> children;
    for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
        children.push_back(child);
    for (HWND child : children) {
        // A handler run for an earlier child may have destroyed this one.
        if (!::IsWindow(child)) continue;
        if (!bOnlyPerm) {
            ::SendMessage(child, message, wParam, lParam);
        } else if (CWnd* wnd = FromHandlePermanent(child)) {
            // Calls the object directly and not the window's procedure, so objects joined by
            // Attach alone are reached too.
            AfxCallWndProc(wnd, child, message, wParam, lParam);
        }
        // Tested again because the handler just called may have destroyed the child.
        if (bDeep && ::IsWindow(child)) {
            // A temporary object is enough to walk on, so permanent windows below a child without
            // an object are still reached.
            CWnd* wnd = FromHandle(child);
            wnd->SendMessageToDescendants(message, wParam, lParam, bDeep, bOnlyPerm);
        }
    }
}

namespace {

// Controls greyed for want of a command handler: push buttons, not the check boxes, radio
// buttons and group boxes the user sets, nor controls that are not buttons.
bool GreyedWithoutHandler(HWND control) {
    // The control itself says whether it is a button, so this works whatever its window class is
    // called.
    if (!(::SendMessage(control, WM_GETDLGCODE, 0, 0) & DLGC_BUTTON)) return false;
    const auto type = static_cast<DWORD>(::GetWindowLong(control, GWL_STYLE)) & BS_TYPEMASK;
    // Three types are exempt: automatic check boxes, automatic radio buttons and group boxes.
    // Other button types count as push buttons here.
    return type != BS_AUTOCHECKBOX && type != BS_GROUPBOX && type != BS_AUTORADIOBUTTON;
}

}  // namespace

void CWnd::UpdateDialogControls(CCmdTarget* pTarget, BOOL bDisableIfNoHndler) {
    // One state object serves the whole loop, so the id and the control must be set anew for each
    // child before it is used.
    CCmdUI state;
    for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        const int id = ::GetDlgCtrlID(child);
        // A control id can show up as -1 or as its 16-bit form 0xFFFF, hence both tests.
        if (id == 0 || id == -1 || id == 0xFFFF) continue;  // labels and frames are not commands
        state.m_nID = static_cast<UINT>(id);
        state.m_pOther = FromHandle(child);
        // This window's own update handler first, without routing.
        if (pTarget != this && CCmdTarget::OnCmdMsg(state.m_nID, CN_UPDATE_COMMAND_UI, &state, nullptr))
            continue;
        // Greying needs both the caller's wish and a control of the right type; a check box
        // without a handler stays usable.
        state.DoUpdate(pTarget, bDisableIfNoHndler && GreyedWithoutHandler(child));
    }
}

BOOL CWnd::IsDialogMessage(LPMSG lpMsg) { return ::IsDialogMessage(m_hWnd, lpMsg); }

// ---- tree ---------------------------------------------------------------------------------------

CWnd* CWnd::GetParent() const { return FromHandle(::GetParent(m_hWnd)); }

CWnd* CWnd::SetParent(CWnd* pWndNewParent) {
    // A null parent is passed on as 0, which detaches the window from its parent. The result
    // stands for the previous parent.
    return FromHandle(::SetParent(m_hWnd, pWndNewParent ? pWndNewParent->m_hWnd : 0));
}

// The owner is a handle kept in this object, separate from the owner the window layer knows.
// Without one, the parent takes its place.
CWnd* CWnd::GetOwner() const { return m_hWndOwner ? FromHandle(m_hWndOwner) : GetParent(); }

// Stores the handle and not the object, so the owner's object may go away first. A null owner
// brings back the fall-back to the parent.
void CWnd::SetOwner(CWnd* pOwnerWnd) { m_hWndOwner = pOwnerWnd ? pOwnerWnd->m_hWnd : 0; }

CWnd* CWnd::GetTopLevelParent() const {
    if (!m_hWnd) return nullptr;
    HWND top = m_hWnd;
    // GetParent gives the owner of a pop-up window, so the climb also passes from an owned pop-up
    // to its owner.
    for (HWND up = ::GetParent(top); up; up = ::GetParent(top)) top = up;
    return FromHandle(top);
}

CWnd* CWnd::GetWindow(UINT nCmd) const { return FromHandle(::GetWindow(m_hWnd, nCmd)); }
CWnd* CWnd::GetTopWindow() const { return FromHandle(::GetTopWindow(m_hWnd)); }
CWnd* CWnd::GetNextWindow(UINT nFlag) const { return FromHandle(::GetWindow(m_hWnd, nFlag)); }
// A null window is nobody's child, so the answer is FALSE.
BOOL CWnd::IsChild(const CWnd* pWnd) const { return pWnd && ::IsChild(m_hWnd, pWnd->m_hWnd); }
CWnd* CWnd::ChildWindowFromPoint(POINT point) const {
    return FromHandle(::ChildWindowFromPoint(m_hWnd, point));
}
CWnd* CWnd::WindowFromPoint(POINT point) { return FromHandle(::WindowFromPoint(point)); }
CFrameWnd* CWnd::GetParentFrame() const {
    if (!m_hWnd) return nullptr;
    // Starts at the parent, so a frame asking for its parent frame does not get itself. Windows
    // without a permanent object are passed over.
    for (HWND up = ::GetParent(m_hWnd); up; up = ::GetParent(up)) {
        CWnd* object = FromHandlePermanent(up);
        if (object && object->IsKindOf(RUNTIME_CLASS(CFrameWnd))) return static_cast<CFrameWnd*>(object);
    }
    return nullptr;
}

// Searches level by level, so a direct child with the id is found before a deeper one. The window
// itself is not tested.
CWnd* CWnd::GetDescendantWindow(int nID, BOOL bOnlyPerm) const {
    std::vector<HWND> level{m_hWnd};
    while (!level.empty()) {
        std::vector<HWND> next;
        for (HWND parent : level) {
            for (HWND child = ::GetWindow(parent, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
                if (::GetDlgCtrlID(child) == nID) {
                    CWnd* object = bOnlyPerm ? FromHandlePermanent(child) : FromHandle(child);
                    // With bOnlyPerm, a match without a permanent object does not end the search;
                    // its own children are still looked at later.
                    if (object) return object;
                }
                next.push_back(child);
            }
        }
        level.swap(next);
    }
    return nullptr;
}

// The result may be a temporary object, or nullptr when no child has the id.
CWnd* CWnd::GetDlgItem(int nID) const { return FromHandle(::GetDlgItem(m_hWnd, nID)); }
// Gives the bare handle, which can be kept, without making a temporary object.
void CWnd::GetDlgItem(int nID, HWND* phWnd) const { *phWnd = ::GetDlgItem(m_hWnd, nID); }
int CWnd::GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
// Returns the previous id.
int CWnd::SetDlgCtrlID(int nID) { return static_cast<int>(::SetWindowLong(m_hWnd, GWL_ID, nID)); }

// ---- texts and styles -----------------------------------------------------------------------------

void CWnd::SetWindowText(LPCTSTR lpszString) { ::SetWindowText(m_hWnd, lpszString); }

// nMaxCount includes the closing null: a buffer of 10 holds up to 9 characters.
int CWnd::GetWindowText(LPTSTR lpszStringBuf, int nMaxCount) const {
    return ::GetWindowText(m_hWnd, lpszStringBuf, nMaxCount);
}

void CWnd::GetWindowText(CString& rString) const {
    const int length = ::GetWindowTextLength(m_hWnd);
    // One element more than the length leaves room for the closing null, so an empty text still
    // has a valid buffer.
    std::vector<wchar_t> buffer(static_cast<size_t>(length) + 1);
    const int copied = ::GetWindowText(m_hWnd, buffer.data(), length + 1);
    // Uses the count really copied, as the text can be shorter than the length first reported.
    rString = CString(buffer.data(), copied);
}

int CWnd::GetWindowTextLength() const { return ::GetWindowTextLength(m_hWnd); }

void CWnd::SetDlgItemText(int nID, LPCTSTR lpszString) { ::SetDlgItemText(m_hWnd, nID, lpszString); }

int CWnd::GetDlgItemText(int nID, CString& rString) const {
    // Emptied first, so that a missing control gives an empty string and a length of 0, not the
    // caller's old text.
    rString.Empty();
    if (const HWND item = ::GetDlgItem(m_hWnd, nID)) FromHandle(item)->GetWindowText(rString);
    return rString.GetLength();
}

int CWnd::GetDlgItemText(int nID, LPTSTR lpStr, int nMaxCount) const {
    return static_cast<int>(::GetDlgItemText(m_hWnd, nID, lpStr, nMaxCount));
}

void CWnd::SetDlgItemInt(int nID, UINT nValue, BOOL bSigned) {
    ::SetDlgItemInt(m_hWnd, nID, nValue, bSigned);
}

UINT CWnd::GetDlgItemInt(int nID, BOOL* lpTrans, BOOL bSigned) const {
    // A result of 0 may be a real zero or a text that is no number; lpTrans tells them apart.
    return ::GetDlgItemInt(m_hWnd, nID, lpTrans, bSigned);
}

void CWnd::CheckDlgButton(int nIDButton, UINT nCheck) { ::CheckDlgButton(m_hWnd, nIDButton, nCheck); }
UINT CWnd::IsDlgButtonChecked(int nIDButton) const { return ::IsDlgButtonChecked(m_hWnd, nIDButton); }

void CWnd::CheckRadioButton(int nIDFirstButton, int nIDLastButton, int nIDCheckButton) {
    ::CheckRadioButton(m_hWnd, nIDFirstButton, nIDLastButton, nIDCheckButton);
}

int CWnd::GetCheckedRadioButton(int nIDFirstButton, int nIDLastButton) const {
    for (int id = nIDFirstButton; id <= nIDLastButton; ++id) {
        // A nonzero state counts as checked, and the lowest such id wins. Both ends of the range
        // are tested.
        if (::IsDlgButtonChecked(m_hWnd, id)) return id;
    }
    // Means that no button is checked, so 0 cannot serve as a button's id in such a group.
    return 0;
}

LRESULT CWnd::SendDlgItemMessage(int nID, UINT message, WPARAM wParam, LPARAM lParam) const {
    return ::SendDlgItemMessage(m_hWnd, nID, message, wParam, lParam);
}

CWnd* CWnd::GetNextDlgTabItem(CWnd* pWndCtl, BOOL bPrevious) const {
    // A null control is passed as 0, which asks for a search without a starting control.
    return FromHandle(::GetNextDlgTabItem(m_hWnd, pWndCtl ? pWndCtl->m_hWnd : 0, bPrevious));
}

CWnd* CWnd::GetNextDlgGroupItem(CWnd* pWndCtl, BOOL bPrevious) const {
    return FromHandle(::GetNextDlgGroupItem(m_hWnd, pWndCtl ? pWndCtl->m_hWnd : 0, bPrevious));
}

DWORD CWnd::GetStyle() const { return static_cast<DWORD>(::GetWindowLong(m_hWnd, GWL_STYLE)); }
DWORD CWnd::GetExStyle() const { return static_cast<DWORD>(::GetWindowLong(m_hWnd, GWL_EXSTYLE)); }

namespace {

// Shared by both style calls. FALSE means that the bits were already as wanted, not that something
// failed.
BOOL ModifyLong(HWND hwnd, int index, DWORD remove, DWORD add, UINT flags) {
    const auto style = static_cast<DWORD>(::GetWindowLong(hwnd, index));
    // Removal comes first, so a bit in both masks ends up set. Style 0110 with 0010 removed and
    // 0001 added gives 0101 in binary.
    const DWORD changed = (style & ~remove) | add;
    if (changed == style) return FALSE;
    ::SetWindowLong(hwnd, index, static_cast<LONG>(changed));
    // Some styles show after a frame change alone, so callers pass SWP_FRAMECHANGED for those.
    // With 0 the window is not touched beyond its style.
    if (flags)
        ::SetWindowPos(hwnd, 0, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | flags);
    return TRUE;
}

}  // namespace

BOOL CWnd::ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags) {
    return ModifyLong(m_hWnd, GWL_STYLE, dwRemove, dwAdd, nFlags);
}

BOOL CWnd::ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags) {
    return ModifyLong(m_hWnd, GWL_EXSTYLE, dwRemove, dwAdd, nFlags);
}

void CWnd::SetFont(CFont* pFont, BOOL bRedraw) {
    ::SendMessage(m_hWnd, WM_SETFONT, pFont ? static_cast<WPARAM>(pFont->m_hObject) : 0, bRedraw);
}

CFont* CWnd::GetFont() const {
    // The font may be nullptr's equivalent for a window that uses the system font, as WM_GETFONT
    // then answers 0.
    return CFont::FromHandle(static_cast<HFONT>(::SendMessage(m_hWnd, WM_GETFONT, 0, 0)));
}

HICON CWnd::SetIcon(HICON hIcon, BOOL bBigIcon) {
    // The window answers with the icon it had before, which lets the caller put it back or free
    // it.
    return static_cast<HICON>(::SendMessage(m_hWnd, WM_SETICON, bBigIcon ? ICON_BIG : ICON_SMALL, hIcon));
}

HICON CWnd::GetIcon(BOOL bBigIcon) const {
    return static_cast<HICON>(::SendMessage(m_hWnd, WM_GETICON, bBigIcon ? ICON_BIG : ICON_SMALL, 0));
}

// ---- geometry -----------------------------------------------------------------------------------

void CWnd::GetClientRect(LPRECT lpRect) const { ::GetClientRect(m_hWnd, lpRect); }
void CWnd::GetWindowRect(LPRECT lpRect) const { ::GetWindowRect(m_hWnd, lpRect); }
void CWnd::ClientToScreen(LPPOINT lpPoint) const { ::ClientToScreen(m_hWnd, lpPoint); }
void CWnd::ScreenToClient(LPPOINT lpPoint) const { ::ScreenToClient(m_hWnd, lpPoint); }

namespace {

// The two corners of a rectangle through a point call.
template <class Map>
void MapCorners(LPRECT rect, Map map) {
    // The corners are copied out and written back after the mapping, so the rectangle is not half
    // changed while the callback runs.
    POINT corners[2] = {{rect->left, rect->top}, {rect->right, rect->bottom}};
    map(corners);
    *rect = RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}

}  // namespace

void CWnd::ClientToScreen(LPRECT lpRect) const {
    // Each corner is mapped by a call of its own, joined by the comma operator.
    MapCorners(lpRect, [&](POINT* p) { ::ClientToScreen(m_hWnd, &p[0]), ::ClientToScreen(m_hWnd, &p[1]); });
}

void CWnd::ScreenToClient(LPRECT lpRect) const {
    MapCorners(lpRect, [&](POINT* p) { ::ScreenToClient(m_hWnd, &p[0]), ::ScreenToClient(m_hWnd, &p[1]); });
}

void CWnd::MapWindowPoints(CWnd* pwndTo, LPPOINT lpPoint, UINT nCount) const {
    ::MapWindowPoints(m_hWnd, pwndTo ? pwndTo->m_hWnd : 0, lpPoint, nCount);
}

void CWnd::MapWindowPoints(CWnd* pwndTo, LPRECT lpRect) const {
    // A null target means screen coordinates. Both corners go through in one call, as they lie
    // next to each other in the array.
    MapCorners(lpRect, [&](POINT* p) { ::MapWindowPoints(m_hWnd, pwndTo ? pwndTo->m_hWnd : 0, p, 2); });
}

void CWnd::MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint) {
    ::MoveWindow(m_hWnd, x, y, nWidth, nHeight, bRepaint);
}

// Takes edges and passes a size: left 10 and right 110 give a width of 100.
void CWnd::MoveWindow(LPCRECT lpRect, BOOL bRepaint) {
    ::MoveWindow(m_hWnd, lpRect->left, lpRect->top, lpRect->right - lpRect->left,
                 lpRect->bottom - lpRect->top, bRepaint);
}

BOOL CWnd::SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags) {
    // A null window means the top of the order. Passing &wndBottom or &wndTopMost works because
    // those objects hold the special handles.
    return ::SetWindowPos(m_hWnd, pWndInsertAfter ? pWndInsertAfter->m_hWnd : HWND_TOP, x, y, cx, cy, nFlags);
}

void CWnd::CenterWindow(CWnd* pAlternateOwner) {
    const bool child = (GetStyle() & WS_CHILD) != 0;
    // Without an alternate, a child is centred on its parent and a top-level window on its owner,
    // which may be none.
    HWND center = pAlternateOwner ? pAlternateOwner->m_hWnd
                                  : (child ? ::GetParent(m_hWnd) : ::GetWindow(m_hWnd, GW_OWNER));
    CRect window;
    GetWindowRect(&window);
    MONITORINFO monitor;
    ::GetMonitorInfo(::MonitorFromWindow(center ? center : m_hWnd, MONITOR_DEFAULTTONEAREST), &monitor);
    // Area is where the window must stay, and around is what it is centred on. Both begin as the
    // monitor's work area, which leaves out the task bar.
    CRect area = monitor.rcWork;
    CRect around = area;
    if (child) {
        // In the parent's client coordinates, within its client area.
        ::GetClientRect(::GetParent(m_hWnd), &area);
        around = area;
        // The parent's client area already serves as the target, so mapping is needed just for a
        // different window.
        if (center && center != ::GetParent(m_hWnd)) {
            ::GetWindowRect(center, &around);
            // GetWindowRect answers in screen coordinates, while a child is placed in its parent's
            // client coordinates.
            MapCorners(&around, [&](POINT* p) { ::MapWindowPoints(0, ::GetParent(m_hWnd), p, 2); });
        }
    } else if (center && ::IsWindowVisible(center) && !::IsIconic(center)) {
        ::GetWindowRect(center, &around);
    }
    // Half of the spare room goes on the left: a window 200 wide within 0 to 800 starts at 300.
    int left = around.left + (around.Width() - window.Width()) / 2;
    int top = around.top + (around.Height() - window.Height()) / 2;
    // The right edge is limited first and the left edge last, so an oversized window keeps its
    // left side in view. With an area of 0 to 300 and a width of 400, -50 becomes -100 and then 0.
    left = std::max<int>(area.left, std::min<int>(left, area.right - window.Width()));
    top = std::max<int>(area.top, std::min<int>(top, area.bottom - window.Height()));
    ::SetWindowPos(m_hWnd, 0, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL CWnd::GetWindowPlacement(WINDOWPLACEMENT* lpwndpl) const {
    return ::GetWindowPlacement(m_hWnd, lpwndpl);
}

BOOL CWnd::SetWindowPlacement(const WINDOWPLACEMENT* lpwndpl) {
    return ::SetWindowPlacement(m_hWnd, lpwndpl);
}

BOOL CWnd::BringWindowToTop() { return ::BringWindowToTop(m_hWnd); }

// ---- state ----------------------------------------------------------------------------------------

BOOL CWnd::ShowWindow(int nCmdShow) { return ::ShowWindow(m_hWnd, nCmdShow); }
BOOL CWnd::IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
BOOL CWnd::IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
// The result tells whether the window was disabled before, not whether the call worked.
BOOL CWnd::EnableWindow(BOOL bEnable) { return ::EnableWindow(m_hWnd, bEnable); }
BOOL CWnd::IsIconic() const { return ::IsIconic(m_hWnd); }
BOOL CWnd::IsZoomed() const { return ::IsZoomed(m_hWnd); }
// Returns the window that had the focus before, or nullptr if there was none.
CWnd* CWnd::SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }
CWnd* CWnd::GetFocus() { return FromHandle(::GetFocus()); }
CWnd* CWnd::GetActiveWindow() { return FromHandle(::GetActiveWindow()); }
CWnd* CWnd::SetActiveWindow() { return FromHandle(::SetActiveWindow(m_hWnd)); }
CWnd* CWnd::GetForegroundWindow() { return FromHandle(::GetForegroundWindow()); }
BOOL CWnd::SetForegroundWindow() { return ::SetForegroundWindow(m_hWnd); }
// Turning redraw back on does not repaint what changed meanwhile; the caller has to invalidate the
// window.
void CWnd::SetRedraw(BOOL bRedraw) { ::SendMessage(m_hWnd, WM_SETREDRAW, bRedraw, 0); }

// ---- painting -------------------------------------------------------------------------------------

void CWnd::Invalidate(BOOL bErase) { ::InvalidateRect(m_hWnd, nullptr, bErase); }
// A null rectangle stands for the whole client area.
void CWnd::InvalidateRect(LPCRECT lpRect, BOOL bErase) { ::InvalidateRect(m_hWnd, lpRect, bErase); }
// The region object converts to its handle. A null region becomes 0, which means the whole client
// area.
void CWnd::InvalidateRgn(CRgn* pRgn, BOOL bErase) { ::InvalidateRgn(m_hWnd, pRgn ? *pRgn : 0, bErase); }
void CWnd::ValidateRect(LPCRECT lpRect) { ::ValidateRect(m_hWnd, lpRect); }

BOOL CWnd::RedrawWindow(LPCRECT lpRectUpdate, CRgn* prgnUpdate, UINT flags) {
    // With neither a rectangle nor a region, the whole client area is meant.
    return ::RedrawWindow(m_hWnd, lpRectUpdate, prgnUpdate ? *prgnUpdate : 0, flags);
}

void CWnd::UpdateWindow() { ::UpdateWindow(m_hWnd); }
BOOL CWnd::GetUpdateRect(LPRECT lpRect, BOOL bErase) { return ::GetUpdateRect(m_hWnd, lpRect, bErase); }
// The device context has to go back through ReleaseDC on the same window.
CDC* CWnd::GetDC() { return CDC::FromHandle(::GetDC(m_hWnd)); }
CDC* CWnd::GetWindowDC() { return CDC::FromHandle(::GetWindowDC(m_hWnd)); }
CDC* CWnd::GetDCEx(CRgn* prgnClip, DWORD flags) {
    return CDC::FromHandle(::GetDCEx(m_hWnd, prgnClip ? *prgnClip : 0, flags));
}
// A null context is accepted and gives 0, as if nothing had been released.
int CWnd::ReleaseDC(CDC* pDC) { return pDC ? ::ReleaseDC(m_hWnd, pDC->m_hDC) : 0; }
BOOL CWnd::LockWindowUpdate() { return ::LockWindowUpdate(m_hWnd); }
// Needs no window: passing 0 lifts the lock whichever window holds it.
void CWnd::UnlockWindowUpdate() { ::LockWindowUpdate(0); }
// After a successful call the system owns the region, so the caller must neither use nor delete
// the handle.
int CWnd::SetWindowRgn(HRGN hRgn, BOOL bRedraw) { return ::SetWindowRgn(m_hWnd, hRgn, bRedraw); }
int CWnd::GetWindowRgn(HRGN hRgn) const { return ::GetWindowRgn(m_hWnd, hRgn); }

// ---- input, timers, scrolling -------------------------------------------------------------------------

CWnd* CWnd::SetCapture() { return FromHandle(::SetCapture(m_hWnd)); }
// Covers this thread's windows; a capture held by another thread gives nullptr.
CWnd* CWnd::GetCapture() { return FromHandle(::GetCapture()); }

UINT_PTR CWnd::SetTimer(UINT_PTR nIDEvent, UINT nElapse, TIMERPROC lpfnTimer) {
    // Without a callback the timer arrives as WM_TIMER, where OnTimer can handle it. Setting the
    // same id again replaces the running timer.
    return ::SetTimer(m_hWnd, nIDEvent, nElapse, lpfnTimer);
}

BOOL CWnd::KillTimer(UINT_PTR nIDEvent) { return ::KillTimer(m_hWnd, nIDEvent); }

void CWnd::ScrollWindow(int xAmount, int yAmount, LPCRECT lpRect, LPCRECT lpClipRect) {
    ::ScrollWindow(m_hWnd, xAmount, yAmount, lpRect, lpClipRect);
}

BOOL CWnd::GetScrollInfo(int nBar, LPSCROLLINFO lpScrollInfo, UINT nMask) {
    // The size and the mask are filled in here, so whatever the caller had in these two fields is
    // overwritten.
    lpScrollInfo->cbSize = sizeof(SCROLLINFO);
    lpScrollInfo->fMask = nMask;
    return ::GetScrollInfo(m_hWnd, nBar, lpScrollInfo);
}

BOOL CWnd::SetScrollInfo(int nBar, LPSCROLLINFO lpScrollInfo, BOOL bRedraw) {
    // The mask stays the caller's, as it says which fields are to be changed.
    lpScrollInfo->cbSize = sizeof(SCROLLINFO);
    ::SetScrollInfo(m_hWnd, nBar, lpScrollInfo, bRedraw);
    // The system call returns the scroll position, and a valid 0 would look like a failure, so its
    // result is not passed on.
    return TRUE;
}

int CWnd::GetScrollPos(int nBar) const { return ::GetScrollPos(m_hWnd, nBar); }
int CWnd::SetScrollPos(int nBar, int nPos, BOOL bRedraw) {
    // Returns the previous position.
    return ::SetScrollPos(m_hWnd, nBar, nPos, bRedraw);
}

void CWnd::GetScrollRange(int nBar, int* lpMinPos, int* lpMaxPos) const {
    ::GetScrollRange(m_hWnd, nBar, lpMinPos, lpMaxPos);
}

void CWnd::SetScrollRange(int nBar, int nMinPos, int nMaxPos, BOOL bRedraw) {
    ::SetScrollRange(m_hWnd, nBar, nMinPos, nMaxPos, bRedraw);
}

void CWnd::ShowScrollBar(UINT nBar, BOOL bShow) { ::ShowScrollBar(m_hWnd, static_cast<int>(nBar), bShow); }

// ---- the menu bar -----------------------------------------------------------------------------

CMenu* CWnd::GetMenu() const { return CMenu::FromHandle(::GetMenu(m_hWnd)); }
// A null menu takes the menu bar away. The former menu is not destroyed by this call.
BOOL CWnd::SetMenu(CMenu* pMenu) { return ::SetMenu(m_hWnd, pMenu ? pMenu->m_hMenu : HMENU{}); }
void CWnd::DrawMenuBar() { ::DrawMenuBar(m_hWnd); }

// ---- tool tips ------------------------------------------------------------------------------------

INT_PTR CWnd::OnToolHitTest(CPoint point, TOOLINFO* pTI) const {
    // Children come in their stacking order from the top, so where two overlap the upper one is
    // reported.
    for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        const int id = ::GetDlgCtrlID(child);
        // Tests the child's own visible bit. The cast makes -1 and 0xFFFF the same, so labels
        // without an id are passed over.
        if (!(::GetWindowLong(child, GWL_STYLE) & WS_VISIBLE) || static_cast<WORD>(id) == 0xFFFF) continue;
        CRect rect;
        ::GetWindowRect(child, &rect);
        // The point is in this window's client coordinates, so the child's screen rectangle is
        // brought there before the test.
        ScreenToClient(&rect);
        if (!rect.PtInRect(point)) continue;
        if (pTI) {
            pTI->hwnd = m_hWnd;
            // The tool is named by the child's handle, as TTF_IDISHWND says, so two children
            // sharing an id remain separate tools.
            pTI->uId = static_cast<UINT_PTR>(child);
            // The flag is added to what the caller has set, so pTI must come in with initialised
            // flags.
            pTI->uFlags |= TTF_IDISHWND;
            // No text is given here; the tip asks for it with a notification when it is about to
            // be shown.
            pTI->lpszText = LPSTR_TEXTCALLBACK;
            if (!(::SendMessage(child, WM_GETDLGCODE, 0, 0) & DLGC_BUTTON))
                pTI->uFlags |= TTF_NOTBUTTON | TTF_CENTERTIP;
        }
        return id;
    }
    // Tells the caller that no tool lies under the point. It cannot clash with a child's id, as -1
    // was skipped above.
    return -1;
}
