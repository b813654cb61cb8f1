// CWnd::RepositionBars: sharing a window's client area between its bars and the leftover window.
#include "afx_frame.h"
#include "afx_wnd.h"
#include "winuser.h"

void AfxRepositionWindow(AFX_SIZEPARENTPARAMS* lpLayout, HWND hWnd, LPCRECT lpRect) {
    if (!lpLayout->hDWP) return;  // measuring only
    // Windows already in place are left out of the batch, so a layout repeated on an unchanged
    // frame moves nothing and sends nothing.
    RECT current;
    ::GetWindowRect(hWnd, &current);
    if (HWND parent = ::GetParent(hWnd)) ::MapWindowPoints(0, parent, reinterpret_cast<LPPOINT>(&current), 2);
    if (::EqualRect(&current, lpRect)) return;
    lpLayout->hDWP =
        ::DeferWindowPos(lpLayout->hDWP, hWnd, 0, lpRect->left, lpRect->top, lpRect->right - lpRect->left,
                         lpRect->bottom - lpRect->top, SWP_NOACTIVATE | SWP_NOZORDER);
}

void CWnd::RepositionBars(UINT nIDFirst, UINT nIDLast, UINT nIDLeftOver, UINT nFlag, LPRECT lpRectParam,
                          LPCRECT lpRectClient, BOOL bStretch) {
    AFX_SIZEPARENTPARAMS layout{};
    layout.bStretch = bStretch;
    if (lpRectClient) {
        layout.rect = *lpRectClient;
    } else {
        GetClientRect(&layout.rect);
    }
    layout.hDWP = nFlag == reposQuery ? 0 : ::BeginDeferWindowPos(8);

    HWND leftOver = 0;
    for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        const auto id = static_cast<UINT>(::GetDlgCtrlID(child));
        if (id == nIDLeftOver) {
            leftOver = child;
        } else if (id >= nIDFirst && id <= nIDLast && FromHandlePermanent(child)) {
            ::SendMessage(child, WM_SIZEPARENT, 0, reinterpret_cast<LPARAM>(&layout));
        }
    }

    if (nFlag == reposQuery) {
        if (lpRectParam) *lpRectParam = layout.rect;
        return;
    }
    if (nFlag == reposExtra && lpRectParam) {
        layout.rect.left += lpRectParam->left;
        layout.rect.top += lpRectParam->top;
        layout.rect.right -= lpRectParam->right;
        layout.rect.bottom -= lpRectParam->bottom;
    }
    if (leftOver) {
        // A squeezed leftover window keeps an empty rectangle, never a negative one.
        if (layout.rect.right < layout.rect.left) layout.rect.right = layout.rect.left;
        if (layout.rect.bottom < layout.rect.top) layout.rect.bottom = layout.rect.top;
        AfxRepositionWindow(&layout, leftOver, &layout.rect);
    }
    if (layout.hDWP) ::EndDeferWindowPos(layout.hDWP);
}
