// The frame's side of docking: its dock bars, its list of bars, docking, floating and showing.
#include "afx_docking.h"

namespace {

// The frame's dock bars in the order they are made: top and bottom before the sides, so they
// span the whole width and the side bars fit between them.
struct DockSide {
    UINT id;
    DWORD style;
};
constexpr DockSide kDockSides[] = {
    {AFX_IDW_DOCKBAR_TOP, CBRS_TOP},
    {AFX_IDW_DOCKBAR_BOTTOM, CBRS_BOTTOM},
    {AFX_IDW_DOCKBAR_LEFT, CBRS_LEFT},
    {AFX_IDW_DOCKBAR_RIGHT, CBRS_RIGHT},
};

// An empty dock bar has no thickness; a drag rectangle docks once it comes this close.
constexpr int kDockCatch = 4;

CRect CatchRect(CDockBar* dockBar) {
    CRect rect;
    dockBar->GetWindowRect(&rect);
    const DWORD align = dockBar->m_dwStyle & CBRS_ALIGN_ANY;
    if ((align & CBRS_ALIGN_TOP) && rect.Height() < kDockCatch) rect.bottom = rect.top + kDockCatch;
    if ((align & CBRS_ALIGN_BOTTOM) && rect.Height() < kDockCatch) rect.top = rect.bottom - kDockCatch;
    if ((align & CBRS_ALIGN_LEFT) && rect.Width() < kDockCatch) rect.right = rect.left + kDockCatch;
    if ((align & CBRS_ALIGN_RIGHT) && rect.Width() < kDockCatch) rect.left = rect.right - kDockCatch;
    return rect;
}

}  // namespace

void CFrameWnd::EnableDocking(DWORD dwDockStyle) {
    if (!m_pFloatingFrameClass) m_pFloatingFrameClass = RUNTIME_CLASS(CMiniDockFrameWnd);
    for (const DockSide& side : kDockSides) {
        if (!(dwDockStyle & side.style & CBRS_ALIGN_ANY) || GetControlBar(side.id)) continue;
        auto* dockBar = new CDockBar;
        dockBar->m_bAutoDelete = TRUE;
        if (!dockBar->Create(this, WS_CHILD | WS_VISIBLE | side.style, side.id)) delete dockBar;
    }
}

void CFrameWnd::DockControlBar(CControlBar* pBar, UINT nDockBarID, LPCRECT lpRect) {
    CDockBar* dockBar = nullptr;
    if (nDockBarID) {
        dockBar = static_cast<CDockBar*>(GetControlBar(nDockBarID));
    } else {
        for (const DockSide& side : kDockSides) {
            if (!(pBar->m_dwDockStyle & side.style & CBRS_ALIGN_ANY)) continue;
            if ((dockBar = static_cast<CDockBar*>(GetControlBar(side.id)))) break;
        }
    }
    DockControlBar(pBar, dockBar, lpRect);
}

void CFrameWnd::DockControlBar(CControlBar* pBar, CDockBar* pDockBar, LPCRECT lpRect) {
    if (!pBar || !pDockBar) return;
    pDockBar->DockControlBar(pBar, lpRect);
}

void CFrameWnd::ReDockControlBar(CControlBar* pBar, CDockBar* pDockBar, LPCRECT lpRect) {
    if (!pBar || !pDockBar) return;
    pDockBar->ReDockControlBar(pBar, lpRect);
}

void CFrameWnd::FloatControlBar(CControlBar* pBar, CPoint point, DWORD dwStyle) {
    CDockBar* current = pBar->m_pDockBar;
    if (current && current->m_bFloating && current->GetDockedCount() == 1) {
        // Alone in its floating frame: the frame moves.
        CWnd* frame = current->GetParent();
        current->m_dwStyle = (current->m_dwStyle & ~CBRS_ALIGN_ANY) | (dwStyle & CBRS_ALIGN_ANY);
        pBar->m_dwStyle = (pBar->m_dwStyle & ~CBRS_ALIGN_ANY) | (dwStyle & CBRS_ALIGN_ANY);
        frame->SetWindowPos(nullptr, point.x, point.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        static_cast<CFrameWnd*>(frame)->RecalcLayout();
        return;
    }
    CMiniDockFrameWnd* frame = CreateFloatingFrame(dwStyle);
    if (!frame) return;
    frame->SetWindowPos(nullptr, point.x, point.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    frame->m_wndDockBar.DockControlBar(pBar);
    frame->RecalcLayout();
    if (pBar->GetStyle() & WS_VISIBLE) frame->ShowWindow(SW_SHOWNA);
}

void CFrameWnd::ShowControlBar(CControlBar* pBar, BOOL bShow, BOOL bDelay) {
    const bool visible = (pBar->GetStyle() & WS_VISIBLE) != 0;
    pBar->m_nStateFlags &= ~(CControlBar::delayHide | CControlBar::delayShow);
    if (bDelay && !pBar->IsFloating()) {
        if ((bShow != FALSE) != visible)
            pBar->m_nStateFlags |= bShow ? CControlBar::delayShow : CControlBar::delayHide;
        DelayRecalcLayout();
        return;
    }
    pBar->ShowWindow(bShow ? SW_SHOWNA : SW_HIDE);
    if (pBar->IsFloating()) {
        // The floating frame shows while it holds a visible bar.
        auto* frame = static_cast<CFrameWnd*>(pBar->m_pDockBar->GetParent());
        if (pBar->m_pDockBar->GetDockedVisibleCount() > 0) {
            frame->RecalcLayout();
            frame->ShowWindow(SW_SHOWNA);
        } else {
            frame->ShowWindow(SW_HIDE);
        }
        return;
    }
    RecalcLayout();
}

CControlBar* CFrameWnd::GetControlBar(UINT nID) {
    if (!nID) return nullptr;
    for (POSITION pos = m_listControlBars.GetHeadPosition(); pos;) {
        auto* bar = static_cast<CControlBar*>(m_listControlBars.GetNext(pos));
        if (bar->m_hWnd && static_cast<UINT>(bar->GetDlgCtrlID()) == nID) return bar;
    }
    return nullptr;
}

DWORD CFrameWnd::CanDock(CRect rect, DWORD dwDockStyle, CDockBar** ppDockBar) {
    for (POSITION pos = m_listControlBars.GetHeadPosition(); pos;) {
        auto* bar = static_cast<CControlBar*>(m_listControlBars.GetNext(pos));
        if (!bar->IsDockBar() || !bar->m_hWnd || !(bar->GetStyle() & WS_VISIBLE)) continue;
        auto* dockBar = static_cast<CDockBar*>(bar);
        if (dockBar->m_bFloating || !(dockBar->m_dwStyle & dwDockStyle & CBRS_ALIGN_ANY)) continue;
        CRect overlap;
        const CRect catchRect = CatchRect(dockBar);
        if (!overlap.IntersectRect(&catchRect, &rect)) continue;
        if (ppDockBar) *ppDockBar = dockBar;
        return dockBar->m_dwStyle & CBRS_ALIGN_ANY;
    }
    return 0;
}

void CFrameWnd::AddControlBar(CControlBar* pBar) {
    if (!m_listControlBars.Find(pBar)) m_listControlBars.AddTail(pBar);
}

void CFrameWnd::RemoveControlBar(CControlBar* pBar) {
    if (POSITION pos = m_listControlBars.Find(pBar)) m_listControlBars.RemoveAt(pos);
}

CMiniDockFrameWnd* CFrameWnd::CreateFloatingFrame(DWORD dwStyle) {
    CRuntimeClass* frameClass =
        m_pFloatingFrameClass ? m_pFloatingFrameClass : RUNTIME_CLASS(CMiniDockFrameWnd);
    auto* frame = static_cast<CMiniDockFrameWnd*>(frameClass->CreateObject());
    if (!frame) return nullptr;
    if (!frame->Create(this, dwStyle)) {
        delete frame;
        return nullptr;
    }
    return frame;
}

void CFrameWnd::NotifyFloatingWindows(DWORD dwFlags) {
    for (POSITION pos = m_listControlBars.GetHeadPosition(); pos;) {
        auto* bar = static_cast<CControlBar*>(m_listControlBars.GetNext(pos));
        if (!bar->IsDockBar() || !static_cast<CDockBar*>(bar)->m_bFloating || !bar->m_hWnd) continue;
        bar->GetParent()->SendMessage(WM_NCACTIVATE, dwFlags ? TRUE : FALSE);
    }
}

BOOL CFrameWnd::OnBarCheck(UINT nID) {
    CControlBar* bar = GetControlBar(nID);
    if (!bar) return FALSE;
    ShowControlBar(bar, (bar->GetStyle() & WS_VISIBLE) == 0, FALSE);
    return TRUE;
}

void CFrameWnd::OnUpdateControlBarMenu(CCmdUI* pCmdUI) {
    CControlBar* bar = GetControlBar(pCmdUI->m_nID);
    if (!bar) {
        pCmdUI->Enable(FALSE);
        return;
    }
    pCmdUI->SetCheck((bar->GetStyle() & WS_VISIBLE) != 0);
}
