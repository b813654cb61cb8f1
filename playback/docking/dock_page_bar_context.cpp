/*
 * Carries out one drag of a page bar or of its active page. StartDrag resets the target state,
 * calls Move once and hands over to the framework's loop, which calls Move for mouse moves and
 * EndDrag on release. Move leaves its verdict in m_bOverSelf, m_pTargetBar and m_dwOverDockStyle,
 * where style 0 means floating, and EndDrag acts on that last verdict without testing the point
 * again. m_bDetachPage must be set before StartDrag when only the page is dragged.
 */
#include "dock_page_bar_context.h"

#include "dock_page_bar.h"

namespace brindle {

namespace {

// A new bar's id: the first from 12345 up that no bar of the frame has.
UINT FreeBarId(CFrameWnd* frame) {
    UINT id = 12345;
    while (frame->GetControlBar(id)) ++id;
    return id;
}

}  // namespace

CDockPageBar* CDockPageBarContext::DraggedBar() const { return static_cast<CDockPageBar*>(m_pBar); }

void CDockPageBarContext::StartDrag(CPoint pt) {
    if (!InitDrag(pt)) return;
    m_pTargetBar = nullptr;
    m_bOverSelf = FALSE;
    m_dwOverDockStyle = m_bForceFrame ? 0 : CanDock();
    // The point may already be over another bar's caption (a page dragged out there at once).
    Move(pt);
    Track();
}

void CDockPageBarContext::Move(CPoint pt) {
    CWnd* under = CWnd::WindowFromPoint(pt);
    m_bOverSelf = under == m_pBar;
    if (under && under != m_pBar && under->IsKindOf(RUNTIME_CLASS(CDockPageBar))) {
        auto* bar = static_cast<CDockPageBar*>(under);
        CRect window;
        bar->GetWindowRect(&window);
        // WindowFromPoint already placed the point inside this window, so the lower edge of the
        // caption is the only limit to test.
        if (pt.y < window.top + bar->m_nCaptionHeight) {
            m_pTargetBar = bar;
            m_rcTarget = window;
            m_dwOverDockStyle = kAddToBar;
            ShowFeedback();
            return;
        }
    }
    m_pTargetBar = nullptr;
    // A stay over a caption returns above without touching m_ptLast, so this offset catches up:
    // last (100, 100), caption (150, 90), then (160, 120) gives (60, 20).
    const CPoint offset = pt - m_ptLast;
    for (CRect* drag : {&m_rectDragHorz, &m_rectDragVert, &m_rectFrameDragHorz, &m_rectFrameDragVert})
        drag->OffsetRect(offset);
    m_ptLast = pt;
    m_dwOverDockStyle = m_bForceFrame ? 0 : CanDock();
    ShowFeedback();
}

void CDockPageBarContext::ShowFeedback() {
    if (m_bOverSelf) {
        DrawDragRect(m_rectLast, CSize(0, 0));
    } else if (m_pTargetBar) {
        DrawDragRect(m_rcTarget,
                     CSize(::GetSystemMetrics(SM_CXFRAME) - 1, ::GetSystemMetrics(SM_CYFRAME) - 1));
    } else {
        DrawFocusRect();
    }
}

CDockPageBar* CDockPageBarContext::CreateNewBar() {
    CDockPageBar* dragged = DraggedBar();
    CPageItem* page = dragged->DetachActivePage();
    if (!page) return nullptr;
    auto* bar = new CDockPageBar;
    if (!bar->Create(L"New Bar", m_pDockSite, FreeBarId(m_pDockSite),
                     WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM)) {
        // m_bAutoDelete is not set yet, so this delete is the only one; the page goes back to the
        // dragged bar.
        delete bar;
        dragged->AddPageItem(page);
        return nullptr;
    }
    // The frame's, deleted with its window.
    bar->m_bAutoDelete = TRUE;
    bar->SetBarStyle(dragged->GetBarStyle() | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC);
    bar->EnableDocking(CBRS_ALIGN_ANY);
    bar->AddPageItem(page);
    return bar;
}

void CDockPageBarContext::EndDrag() {
    CancelLoop();
    if (m_bOverSelf) return;
    CDockPageBar* dragged = DraggedBar();
    // Copied because the merge below ends this object while the layout still needs the frame.
    CFrameWnd* site = m_pDockSite;
    if (m_pTargetBar && m_dwOverDockStyle == kAddToBar) {
        if (m_bDetachPage) {
            m_pTargetBar->AddPageItem(dragged->DetachActivePage());
            if (dragged->m_PageList.IsEmpty()) site->ShowControlBar(dragged, FALSE, FALSE);
            site->RecalcLayout();
        } else {
            // The dragged bar, and this context with it, go: nothing of them is touched after.
            CDockPageBar* target = m_pTargetBar;
            target->MergePages(dragged);
            site->RecalcLayout();
        }
        return;
    }
    if (m_ptLast == m_ptStart && !m_bDetachPage) return;
    // Counted before CreateNewBar takes the page: a single page gives true here, while afterwards
    // the count would be 0.
    const bool emptied = m_bDetachPage && dragged->m_PageList.GetCount() == 1;
    CControlBar* bar = m_bDetachPage ? CreateNewBar() : dragged;
    if (!bar) return;
    if (emptied) site->ShowControlBar(dragged, FALSE, FALSE);
    if (m_dwOverDockStyle) {
        CDockBar* dockBar = GetDockBar(m_dwOverDockStyle);
        if (!dockBar) return;
        const CRect rect = (m_dwOverDockStyle & CBRS_ORIENT_HORZ) ? m_rectDragHorz : m_rectDragVert;
        // Only a whole bar docked at a side of the frame updates the remembered place; a new bar
        // made from a page leaves it alone.
        if (bar == dragged && dockBar->GetDlgCtrlID() >= AFX_IDW_DOCKBAR_TOP &&
            dockBar->GetDlgCtrlID() <= AFX_IDW_DOCKBAR_BOTTOM) {
            m_uMRUDockID = dockBar->GetDlgCtrlID();
            m_rectMRUDockPos = rect;
            dockBar->ScreenToClient(&m_rectMRUDockPos);
        }
        site->DockControlBar(bar, dockBar, &rect);
        site->RecalcLayout(TRUE);
        return;
    }
    // The flip inverts the bar's own orientation: a horizontal bar with m_bFlip set floats by the
    // vertical rectangle and CBRS_ALIGN_LEFT.
    const bool horz = ((m_dwStyle & CBRS_ORIENT_HORZ) != 0) != (m_bFlip != FALSE);
    const CPoint at = (horz ? m_rectFrameDragHorz : m_rectFrameDragVert).TopLeft();
    site->FloatControlBar(bar, at,
                          (horz ? CBRS_ALIGN_TOP : CBRS_ALIGN_LEFT) | (m_dwDockStyle & CBRS_FLOAT_MULTI));
    site->RecalcLayout(TRUE);
}

}  // namespace brindle
