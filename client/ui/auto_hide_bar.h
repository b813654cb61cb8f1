// The auto-hide edge bars of CAutoHideFrame: one per side of the frame, holding a tab group per
// page bar pinned on that side. A tab rested on for 200 ms or clicked slides its page out of the
// edge (CAHFloatWnd); the group's pin puts the page bar back.
#pragma once

#include "ah_float_wnd.h"
#include "dock_page_bar.h"
#include "edge_bar_core.h"

using docking::kEdgeBarBottom;
using docking::kEdgeBarLeft;
using docking::kEdgeBarRight;
using docking::kEdgeBarTop;

class CAutoHideBar;

// A page of a group: the page bar's record with where its tab is in the edge bar and where the
// slide-out window last was while showing it.
class CHidePageItem : public CPageItem {
public:
    BOOL m_bActive = FALSE;  // the group's active tab, drawn with its caption
    CRect m_rcFloat;         // screen; empty until the page was shown
};

// One tab group: a pinned page bar.
class CHideItem {
public:
    using EdgeBar = CAutoHideBar;

    virtual ~CHideItem();

    // Takes the page bar over: it hides, and its pages move into the slide-out window.
    BOOL AttachBar(CDockPageBar* pBar, CAutoHideBar* pEdgeBar, DWORD dwAlign);
    // Lays the tabs out from the start of rect along the bar (client coordinates of the edge
    // bar); the group's rectangle ends at its last tab, and rect's start moves past it.
    void Layout(CRect& rect, CDC* pDC);
    void Draw(CDC* pDC);
    // The index of the tab at point (client coordinates of the edge bar), or -1.
    int HitTab(CPoint point) const;
    // Slides the page at nIndex out; an index of no page touches nothing.
    void ShowPage(int nIndex);
    // Gives the page bar back where it was docked; the edge bar deletes the emptied group.
    void RestoreBar();
    // Asks the edge bar to restore this group once the current message has been handled.
    void PostRestore();
    // The page windows back to the page bar, hidden; the records freed.
    void ReleasePages();
    BOOL HoldsWindow(const CWnd* pWnd) const;

    CRect m_rect;
    CDockPageBar* m_pBar = nullptr;
    CAHFloatWnd m_wndFloat;
    CArray<CHidePageItem*, CHidePageItem*> m_arrPages;
    CRect m_rcBar;  // frame client coordinates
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

    // Deletes the groups without pages; without groups the bar takes no space.
    void RemoveEmptyGroups();
    // The group holding pWnd as a page, or null.
    CHideItem* FindGroup(const CWnd* pWnd) const;
    // Lays every group out in the client area.
    void LayoutGroups(CDC* pDC);

    void OnUpdateCmdUI(CFrameWnd*, BOOL) override {}
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    CHideItem* m_pHoverGroup = nullptr;

private:
    void OnPaintBar();
    // A press or a hover at point (client): the group under it shows the page of the tab there.
    void ShowGroupAt(CPoint point);
};
