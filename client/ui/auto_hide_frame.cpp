#include "auto_hide_frame.h"

IMPLEMENT_DYNCREATE(CAutoHideFrame, CFrameWnd)

BEGIN_MESSAGE_MAP(CAutoHideFrame, CFrameWnd)
ON_WM_DESTROY()
END_MESSAGE_MAP()

namespace {

struct EdgeBarSide {
    UINT id;
    DWORD style;
};
constexpr EdgeBarSide kEdgeBars[] = {{kEdgeBarTop, CBRS_TOP},
                                     {kEdgeBarBottom, CBRS_BOTTOM},
                                     {kEdgeBarLeft, CBRS_LEFT},
                                     {kEdgeBarRight, CBRS_RIGHT}};

}  // namespace

CAutoHideBar* CAutoHideFrame::EdgeBar(UINT nID) const {
    CControlBar* bar = const_cast<CAutoHideFrame*>(this)->GetControlBar(nID);
    return bar && bar->IsKindOf(RUNTIME_CLASS(CAutoHideBar)) ? static_cast<CAutoHideBar*>(bar) : nullptr;
}

BOOL CAutoHideFrame::EnableDocking(DWORD) {
    for (const EdgeBarSide& side : kEdgeBars) {
        if (EdgeBar(side.id)) continue;
        auto* bar = new CAutoHideBar;
        if (!bar->Create(this, side.style | WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                         side.id)) {
            delete bar;
            return FALSE;
        }
    }
    CFrameWnd::EnableDocking(CBRS_ALIGN_ANY);
    return TRUE;
}

BOOL CAutoHideFrame::IsAutoHidden(const CWnd* pWnd) const {
    for (const EdgeBarSide& side : kEdgeBars)
        if (CAutoHideBar* bar = EdgeBar(side.id); bar && bar->FindGroup(pWnd)) return TRUE;
    return FALSE;
}

void CAutoHideFrame::ShowAutoHiddenPane(const CWnd* pWnd) {
    for (const EdgeBarSide& side : kEdgeBars) {
        CAutoHideBar* bar = EdgeBar(side.id);
        if (CHideItem* group = bar ? bar->FindGroup(pWnd) : nullptr) {
            group->RestoreBar();
            return;
        }
    }
}

void CAutoHideFrame::OnDestroy() {
    for (const EdgeBarSide& side : kEdgeBars) {
        if (CAutoHideBar* bar = EdgeBar(side.id)) {
            bar->DestroyWindow();
            delete bar;
        }
    }
    CFrameWnd::OnDestroy();
}
