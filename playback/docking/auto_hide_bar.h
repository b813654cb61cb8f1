// Brindle's auto-hide edge bars: one per side of the frame, a tab group per pinned page bar. The
// mouse over a tab shows its page at once in the group's pop-up window.
#pragma once

#include "ah_float_wnd.h"
#include "dock_page_bar.h"
#include "edge_bar_core.h"

namespace brindle {

using docking::kEdgeBarBottom;
using docking::kEdgeBarLeft;
using docking::kEdgeBarRight;
using docking::kEdgeBarTop;

class CAutoHideBar;

class CHidePageItem : public CPageItem {
public:
    BOOL m_bActive = FALSE;  // the group's active tab, drawn with its caption
};

class CHideItem {
public:
    using EdgeBar = CAutoHideBar;

    virtual ~CHideItem();

    BOOL AttachBar(CDockPageBar* pBar, CAutoHideBar* pEdgeBar, DWORD dwAlign);
    void Layout(CRect& rect, CDC* pDC);
    void Draw(CDC* pDC);
    int HitTab(CPoint point) const;
    // Shows the page at nIndex in the pop-up window; an index of no page touches nothing.
    void ShowPage(int nIndex);
    void RestoreBar();
    void PostRestore();
    void ReleasePages();

    CRect m_rect;
    CDockPageBar* m_pBar = nullptr;
    CAHFloatWnd m_wndFloat;
    CArray<CHidePageItem*, CHidePageItem*> m_arrPages;
    CRect m_rcBar;
    DWORD m_dwAlign = 0;
    int m_nActive = -1;
    CAutoHideBar* m_pEdgeBar = nullptr;

private:
    bool Horizontal() const { return m_dwAlign == CBRS_ALIGN_TOP || m_dwAlign == CBRS_ALIGN_BOTTOM; }
};

class CAutoHideBar : public docking::EdgeBarCore<CHideItem, CDockPageBar> {
    DECLARE_DYNAMIC(CAutoHideBar)

public:
    // Posted to the edge bar by a group's pin: lParam the CHideItem to restore.
    static constexpr UINT kMsgRestoreGroup = WM_USER + 0x2A0;

    void LayoutGroups(CDC* pDC);
    void OnUpdateCmdUI(CFrameWnd*, BOOL) override {}

protected:
    afx_msg LRESULT OnSizeParent(WPARAM wParam, LPARAM lParam);
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg LRESULT OnRestoreGroup(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()
};

}  // namespace brindle
