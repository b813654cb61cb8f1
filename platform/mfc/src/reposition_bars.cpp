// CWnd::RepositionBars: the frame's layout, each bar taking its side of what is left.
#include <algorithm>

#include "afx_frame.h"
#include "bar_layout.h"

void AfxRepositionWindow(AFX_SIZEPARENTPARAMS* lpLayout, HWND hWnd, LPCRECT lpRect) {
    // The returned handle must replace the old one, because deferring a window can move the batch
    // to a new handle.
    lpLayout->hDWP = px::mfc::PlaceWindow(lpLayout->hDWP, hWnd, *lpRect);
}

void CWnd::RepositionBars(UINT nIDFirst, UINT nIDLast, UINT nIDLeftOver, UINT nFlag, LPRECT lpRectParam,
                          LPCRECT lpRectClient, BOOL bStretch) {
    AFX_SIZEPARENTPARAMS layout{};
    layout.bStretch = bStretch;
    if (lpRectClient)
        layout.rect = *lpRectClient;
    else
        GetClientRect(&layout.rect);
    // A query opens no batch: the bars only cut their share from the rectangle. The 8 is a
    // starting capacity, not a limit on the number of bars.
    layout.hDWP = nFlag == reposQuery ? 0 : ::BeginDeferWindowPos(8);

    // In z-order, which is the order the children were made in.
    HWND leftOver = 0;
    // Each bar shrinks layout.rect before the next is asked, so order decides who gets the
    // corners. From 400 by 300, a top bar of 28 and a bottom bar of 20 leave 400 by 252. The
    // left-over window is set aside, even if its id is in the range, and children without a
    // permanent object are skipped.
    for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        const auto id = static_cast<UINT>(::GetDlgCtrlID(child));
        if (id == nIDLeftOver)
            leftOver = child;
        else if (id >= nIDFirst && id <= nIDLast && FromHandlePermanent(child))
            ::SendMessage(child, WM_SIZEPARENT, 0, reinterpret_cast<LPARAM>(&layout));
    }

    if (nFlag == reposQuery) {
        if (lpRectParam) *lpRectParam = layout.rect;
        return;
    }
    CRect rest(layout.rect);
    // Here lpRectParam holds four margins, not a rectangle: 2 on each side turns 400 by 252 into
    // 396 by 248.
    if (nFlag == reposExtra && lpRectParam) {
        rest.left += lpRectParam->left;
        rest.top += lpRectParam->top;
        rest.right -= lpRectParam->right;
        rest.bottom -= lpRectParam->bottom;
    }
    // In a frame too small for its bars the rest becomes empty instead of having a negative size.
    rest.right = std::max(rest.right, rest.left);
    rest.bottom = std::max(rest.bottom, rest.top);
    if (nIDLeftOver && leftOver) AfxRepositionWindow(&layout, leftOver, &rest);
    ::EndDeferWindowPos(layout.hDWP);
}
