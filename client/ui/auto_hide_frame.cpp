/*
 * Looks through the frame's edge bars for the group that holds a window, to tell whether it is
 * pinned or to dock its page bar again.
 */
#include "auto_hide_frame.h"

IMPLEMENT_DYNCREATE(CAutoHideFrame, CFrameWnd)

BEGIN_MESSAGE_MAP(CAutoHideFrame, CFrameWnd)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CAutoHideBar* CAutoHideFrame::EdgeBar(UINT nID) const {
    return docking::FindEdgeBar<CAutoHideBar>(const_cast<CAutoHideFrame*>(this), nID);
}

BOOL CAutoHideFrame::EnableDocking(DWORD) { return docking::MakeEdgeBars<CAutoHideBar>(this); }

BOOL CAutoHideFrame::IsAutoHidden(const CWnd* pWnd) const {
    for (const docking::EdgeBarSide& side : docking::kEdgeBarSides)
        if (CAutoHideBar* bar = EdgeBar(side.id); bar && bar->FindGroup(pWnd)) return TRUE;
    return FALSE;
}

void CAutoHideFrame::ShowAutoHiddenPane(const CWnd* pWnd) {
    for (const docking::EdgeBarSide& side : docking::kEdgeBarSides) {
        CAutoHideBar* bar = EdgeBar(side.id);
        if (CHideItem* group = bar ? bar->FindGroup(pWnd) : nullptr) {
            group->RestoreBar();
            // RestoreBar deletes the group, so the search ends here.
            return;
        }
    }
}

void CAutoHideFrame::OnDestroy() {
    // Before the base class, so the groups can return their pages while the page bars exist.
    docking::DestroyEdgeBars<CAutoHideBar>(this);
    CFrameWnd::OnDestroy();
}
