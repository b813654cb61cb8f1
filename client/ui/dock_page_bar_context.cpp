/*
 * Finds where a dragged page bar would dock, shows the place and docks the bar there. For a cursor
 * position Move calls FindDockRect, which leaves its answer in m_rcDock, m_nDockMode, m_pTargetBar
 * and m_bDockRectValid and returns the docking style, 0 for floating. ShowFeedback draws from that
 * state and EndDrag docks from it, so the bar goes to the place last found. Page bars under the
 * cursor come first, then the view, then the bands around the view or the frame.
 */
#include "dock_page_bar_context.h"

#include <algorithm>

#include "dock_page_bar.h"
#include "edge_bar_core.h"

namespace {

// The zones along the sides of a dock rectangle, and how deep a strip reaches in.
constexpr int kSideStrip = 16;
constexpr int kEndStrip = 32;
// Smaller dock rectangles take no bar.
constexpr int kMinDockWidth = 33;
constexpr int kMinDockHeight = 65;
// The band of a page bar's tab row.
constexpr int kTabRowHeight = 24;

bool IsFrameDockBar(UINT id) { return id >= AFX_IDW_DOCKBAR_TOP && id <= AFX_IDW_DOCKBAR_BOTTOM; }

}  // namespace

CDockPageBar* CDockPageBarContext::PageBarAt(CWnd* pWnd) {
    for (CWnd* wnd = pWnd; wnd; wnd = wnd->GetParent()) {
        if (wnd->IsKindOf(RUNTIME_CLASS(CDockPageBar))) return static_cast<CDockPageBar*>(wnd);
        if (wnd->IsKindOf(RUNTIME_CLASS(CMiniDockFrameWnd))) {
            // A floating frame whose dock bar holds a page bar.
            CDockBar& dockBar = static_cast<CMiniDockFrameWnd*>(wnd)->m_wndDockBar;
            for (int i = 0; i < dockBar.m_arrBars.GetSize(); ++i) {
                void* entry = dockBar.m_arrBars[i];
                // MFC keeps null in this array at the end of a row and an id in place of a bar
                // that has left; neither is a pointer to follow.
                if (!entry || IsPlaceHolder(entry)) continue;
                auto* bar = static_cast<CControlBar*>(entry);
                if (bar->IsKindOf(RUNTIME_CLASS(CDockPageBar))) return static_cast<CDockPageBar*>(bar);
            }
            return nullptr;
        }
        // For a pop-up window GetParent gives the owner, so climbing on would take a dialog lying
        // over a page bar's window for a part of it.
        if (wnd->GetStyle() & WS_POPUP) return nullptr;
    }
    return nullptr;
}

void CDockPageBarContext::StartDrag(CPoint pt) {
    if (!InitDrag(pt)) return;
    m_dwOverDockStyle = CanDock();
    Move(pt);
    Track();
}

DWORD CDockPageBarContext::FindDockRect(CPoint pt) {
    // A return of 0 below leaves this FALSE. m_rcDock may then hold a half-finished rectangle, so
    // it must not be read without testing the flag.
    m_bDockRectValid = FALSE;
    m_pTargetBar = nullptr;
    m_nDockMode = 0;
    CFrameWnd* frame = m_pDockSite;
    if (!frame) return 0;
    CRect frameRect, view;
    frame->GetWindowRect(&frameRect);
    if (CWnd* pane = docking::FrameView(frame)) pane->GetWindowRect(&view);
    // Near the frame's edge: the view or the frame, inflated; the rectangle before inflation.
    CRect edgeBase;
    CDockPageBar* target = nullptr;
    const auto nearTo = [&](const CRect& base) {
        CRect inflated = base;
        // Inflating by exactly the strip sizes puts a point just outside the base into one of the
        // zones below. With the view's left edge at 200 and the cursor at 190, the inflated edge
        // is 184 and 190 < 184 + 16, so the left zone is taken.
        inflated.InflateRect(kSideStrip, kEndStrip);
        if (!inflated.PtInRect(pt)) return false;
        edgeBase = base;
        m_rcDock = inflated;
        m_nDockMode = kNearFrameEdge;
        return true;
    };
    if (frameRect.PtInRect(pt)) {
        for (POSITION pos = frame->m_listControlBars.GetHeadPosition(); pos && !target;) {
            auto* bar = static_cast<CControlBar*>(frame->m_listControlBars.GetNext(pos));
            CRect rect;
            if (!bar->IsKindOf(RUNTIME_CLASS(CDockPageBar)) || bar->IsFloating() || !bar->IsWindowVisible())
                continue;
            bar->GetWindowRect(&rect);
            if (rect.PtInRect(pt)) {
                target = static_cast<CDockPageBar*>(bar);
                m_rcDock = rect;
                m_nDockMode = kOverPageBar;
            }
        }
        if (!target && view.PtInRect(pt)) {
            m_rcDock = view;
            m_nDockMode = kOverView;
        } else if (!target) {
            nearTo(view);
        }
    } else {
        nearTo(frameRect);
    }
    // The strips need 2 * 16 = 32 px across and 2 * 32 = 64 px down. The smallest rectangle
    // accepted, 34 by 66, still has a middle of 2 px.
    if (!m_nDockMode || m_rcDock.Width() <= kMinDockWidth || m_rcDock.Height() <= kMinDockHeight) return 0;

    const CRect& dock = m_rcDock;
    int zone = 0;
    DWORD side = 0;
    // Left and right are tested first, so they own the corners: in a rectangle starting at (100,
    // 100), the point (110, 110) lies in both strips and counts as left.
    if (pt.x < dock.left + kSideStrip) {
        zone = kZoneLeft, side = CBRS_ALIGN_LEFT;
    } else if (pt.x >= dock.right - kSideStrip) {
        zone = kZoneRight, side = CBRS_ALIGN_RIGHT;
    } else if (pt.y < dock.top + kEndStrip) {
        zone = kZoneTop, side = CBRS_ALIGN_TOP;
    } else if (pt.y >= dock.bottom - kEndStrip) {
        zone = kZoneBottom, side = CBRS_ALIGN_BOTTOM;
    } else {
        return 0;
    }
    // Over a page bar the dragged bar joins the target's side; the zone just tells at which end of
    // the target it goes.
    const DWORD style = m_nDockMode == kOverPageBar ? target->GetBarStyle() : side;
    const bool across = zone == kZoneLeft || zone == kZoneRight;
    int depth;
    if (m_nDockMode == kNearFrameEdge) {
        // Across the whole frame, as deep as the frame.
        m_rcDock = edgeBase;
        if (across) {
            m_rcDock.top = frameRect.top, m_rcDock.bottom = frameRect.bottom;
        } else {
            m_rcDock.left = frameRect.left, m_rcDock.right = frameRect.right;
        }
        depth = across ? frameRect.Width() : frameRect.Height();
    } else {
        CRect own;
        m_pBar->GetWindowRect(&own);
        depth = across ? own.Width() : own.Height();
    }
    // At most half the rectangle is taken. Near a view from x 200 to 800 in a frame 1000 px wide,
    // the left zone asks for 1000, gets 600 / 2 = 300 and ends at 500. Over the view, a bar 250 px
    // wide keeps its 250.
    depth = std::min(depth, (across ? m_rcDock.Width() : m_rcDock.Height()) / 2);
    switch (zone) {
        case kZoneLeft: m_rcDock.right = m_rcDock.left + depth; break;
        case kZoneRight: m_rcDock.left = m_rcDock.right - depth; break;
        case kZoneTop: m_rcDock.bottom = m_rcDock.top + depth; break;
        default: m_rcDock.top = m_rcDock.bottom - depth; break;
    }
    m_bDockRectValid = TRUE;
    if (m_nDockMode == kOverPageBar) {
        m_pTargetBar = target;
        // The mode now carries the zone as a further bit and no longer equals kOverPageBar, so
        // EndDrag tests it with &.
        m_nDockMode |= zone;
    }
    return style;
}

void CDockPageBarContext::Move(CPoint pt) {
    CWnd* under = CWnd::WindowFromPoint(pt);
    CDockPageBar* overBar = PageBarAt(under);
    m_bOverSelf = overBar == m_pBar;
    if (overBar && overBar != m_pBar) {
        // Over another page bar's caption or tab row the feedback stays where it is.
        CRect window;
        (overBar->IsFloating() ? static_cast<CWnd*>(overBar->GetParentFrame()) : overBar)
            ->GetWindowRect(&window);
        const bool overCaption = pt.y < window.top + overBar->m_nCaptionHeight;
        const bool overTabs = overBar->m_PageList.GetCount() >= 2 && pt.y >= window.bottom - kTabRowHeight;
        // The docking style and rectangle found last stay valid as well, so letting go here docks
        // the bar at the place still shown.
        if (overCaption || overTabs) {
            // The last point stays too: the drag rectangles catch up with the cursor when it
            // leaves, so a bar floated afterwards lands under it.
            ShowFeedback(FALSE);
            return;
        }
    }
    m_dwOverDockStyle = FindDockRect(pt);
    const CPoint offset = pt - m_ptLast;
    for (CRect* drag : {&m_rectDragHorz, &m_rectDragVert, &m_rectFrameDragHorz, &m_rectFrameDragVert})
        drag->OffsetRect(offset);
    m_ptLast = pt;
    ShowFeedback(m_bOverSelf);
}

void CDockPageBarContext::ShowFeedback(BOOL bRemove) {
    if (bRemove) {
        DrawDragRect(m_rectLast, CSize(0, 0));
        return;
    }
    const bool horzStyle = (m_dwOverDockStyle & CBRS_ORIENT_HORZ) != 0;
    if (m_bDockRectValid) {
        DrawDragRect(m_rcDock, CSize(3, 3));
    } else if (m_dwOverDockStyle) {
        DrawDragRect(horzStyle ? m_rectDragHorz : m_rectDragVert, CSize(3, 3));
    } else {
        // m_bFlip swaps the orientation: a horizontal bar that is flipped shows the vertical
        // frame.
        const bool horz = ((m_dwStyle & CBRS_ORIENT_HORZ) != 0) != (m_bFlip != FALSE);
        DrawDragRect(horz ? m_rectFrameDragHorz : m_rectFrameDragVert,
                     CSize(::GetSystemMetrics(SM_CXFRAME) - 1, ::GetSystemMetrics(SM_CYFRAME) - 1));
    }
}

void CDockPageBarContext::EndDrag() {
    CancelLoop();
    if (m_bOverSelf) return;
    if (!m_dwOverDockStyle) {
        CDockContext::EndDrag();
        return;
    }
    CDockBar* dockBar = nullptr;
    for (POSITION pos = m_pDockSite->m_listControlBars.GetHeadPosition(); pos && !dockBar;) {
        auto* bar = static_cast<CControlBar*>(m_pDockSite->m_listControlBars.GetNext(pos));
        // The dock bar must share a side with the style found; the first one that fits is taken,
        // and without one the bar stays where it was.
        if (!bar->IsDockBar() || !(bar->GetBarStyle() & m_dwOverDockStyle & CBRS_ALIGN_ANY)) continue;
        // The frame's own dock bars hide while empty and still take a bar.
        auto* candidate = static_cast<CDockBar*>(bar);
        if (!candidate->m_bFloating || ((m_dwOverDockStyle & CBRS_FLOAT_MULTI) && bar->IsWindowVisible()))
            dockBar = candidate;
    }
    if (!dockBar) return;
    CRect rect;
    if (m_bDockRectValid) {
        rect = m_rcDock;
        if ((m_nDockMode & kOverPageBar) && m_pTargetBar) {
            // Beside the target: half its extent towards the zone.
            CRect target;
            m_pTargetBar->GetWindowRect(&target);
            const UINT side = m_pTargetBar->m_nDockSide;
            const bool sideways = side == AFX_IDW_DOCKBAR_LEFT || side == AFX_IDW_DOCKBAR_RIGHT;
            const bool endways = side == AFX_IDW_DOCKBAR_TOP || side == AFX_IDW_DOCKBAR_BOTTOM;
            // Moves the rectangle fully past the target, so that its position tells which of the
            // two comes first. For a target from x 0 to 200 docked at the left, a bar at least 100
            // px wide gets 0 to 100 in the left zone, which becomes -100 to 0; in the right zone
            // 100 to 200 becomes 200 to 300.
            if (sideways && (m_nDockMode & kZoneLeft)) rect.OffsetRect(-target.Width() / 2, 0);
            if (sideways && (m_nDockMode & kZoneRight)) rect.OffsetRect(target.Width() / 2, 0);
            if (endways && (m_nDockMode & kZoneTop)) rect.OffsetRect(0, -target.Height() / 2);
            if (endways && (m_nDockMode & kZoneBottom)) rect.OffsetRect(0, target.Height() / 2);
        }
        if (auto* sizing = dynamic_cast<CSizingControlBar*>(m_pBar))
            ((m_dwOverDockStyle & CBRS_ORIENT_HORZ) ? sizing->m_sizeHorz : sizing->m_sizeVert) = rect.Size();
    } else {
        rect = (m_dwOverDockStyle & CBRS_ORIENT_HORZ) ? m_rectDragHorz : m_rectDragVert;
    }
    const UINT id = dockBar->GetDlgCtrlID();
    if (IsFrameDockBar(id)) {
        // ToggleDocking returns a floating bar to this remembered place. It is kept in the dock
        // bar's client coordinates, while DockControlBar below takes the screen rectangle.
        m_uMRUDockID = id;
        m_rectMRUDockPos = rect;
        dockBar->ScreenToClient(&m_rectMRUDockPos);
    }
    m_pDockSite->DockControlBar(m_pBar, dockBar, &rect);
    m_pDockSite->RecalcLayout(TRUE);
}
