/*
 * Gives a frame window its edge bars and moves a docked page bar onto one of them on request. The
 * request names a dock bar, which is matched to an edge bar by the side table, and a bar, which is
 * looked up among the frame's control bars. The layout is recalculated afterwards even if nothing
 * matched.
 */
#include "auto_hide_frame.h"

namespace brindle {

IMPLEMENT_DYNCREATE(CAutoHideFrame, CFrameWnd)

BEGIN_MESSAGE_MAP(CAutoHideFrame, CFrameWnd)
ON_MESSAGE(WM_AUTOHIDE_BAR, &CAutoHideFrame::OnAutoHideBar)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CAutoHideBar* CAutoHideFrame::EdgeBar(UINT nID) { return docking::FindEdgeBar<CAutoHideBar>(this, nID); }

BOOL CAutoHideFrame::EnableDocking(DWORD) { return docking::MakeEdgeBars<CAutoHideBar>(this); }

LRESULT CAutoHideFrame::OnAutoHideBar(WPARAM wParam, LPARAM lParam) {
    for (const docking::EdgeBarSide& side : docking::kEdgeBarSides) {
        if (side.dockBar != wParam) continue;
        CAutoHideBar* edge = EdgeBar(side.id);
        // Only a page bar of this frame: lParam comes from another window.
        for (POSITION pos = m_listControlBars.GetHeadPosition(); pos && edge;) {
            auto* bar = static_cast<CControlBar*>(m_listControlBars.GetNext(pos));
            // The pointer from lParam is compared but not dereferenced, so a stale value simply
            // matches no bar.
            if (reinterpret_cast<LPARAM>(bar) != lParam || !bar->IsKindOf(RUNTIME_CLASS(CDockPageBar)))
                continue;
            edge->AddBar(static_cast<CDockPageBar*>(bar));
            break;
        }
    }
    RecalcLayout(TRUE);
    return 0;
}

void CAutoHideFrame::OnDestroy() {
    docking::DestroyEdgeBars<CAutoHideBar>(this);
    CFrameWnd::OnDestroy();
}

}  // namespace brindle
