// What the programs' auto-hide tab groups share on top of edge_bar_core.h: a pinned page bar's
// pages taken over as the group's records, the drawing of a group's tabs, laying out and drawing
// an edge bar's groups in its font, where a page slides out to, and giving the page bar back. Ostrel's groups
// (auto_hide_bar) and Brindle's differ in where a tab's icon and the active tab's caption sit, in the group's
// frame and in how a page shows.
#pragma once

#include "afxwin.h"

namespace docking {

// Where a tab shows its icon and, on the active tab, its caption.
struct HideTabLook {
    bool centreIcon;     // centred across the bar; else 3 px into the tab's top left corner
    CPoint captionHorz;  // from the tab's top left on a top or bottom bar
    CPoint captionVert;  // on a left or right bar: x back from the tab's right, y down from its top
};

// The page bar's pages as the group's records: window, text and icon.
template <class HidePage, class PageBar>
void CopyPages(const PageBar& bar, CArray<HidePage*, HidePage*>& pages) {
    for (POSITION pos = bar.m_PageList.GetHeadPosition(); pos;) {
        const auto* page = static_cast<const typename HidePage::CPageItem*>(bar.m_PageList.GetNext(pos));
        auto* hidden = new HidePage;
        hidden->m_pWnd = page->m_pWnd;
        hidden->m_sText = page->m_sText;
        hidden->m_hIcon = page->m_hIcon;
        pages.Add(hidden);
    }
}

// A group's tabs, laid out: the icon, the active tab's caption, and the line that ends each tab,
// in the pen and font selected into pDC.
template <class HidePage>
void DrawTabs(CDC* pDC, const CArray<HidePage*, HidePage*>& pages, bool horz, const HideTabLook& look) {
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextColor(RGB(0, 0, 0));
    for (int i = 0; i < pages.GetSize(); ++i) {
        const HidePage* page = pages[i];
        const CRect& tab = page->m_rect;
        if (page->m_hIcon) {
            CPoint at(tab.left + 3, tab.top + 3);
            if (look.centreIcon)
                at = horz ? CPoint(tab.left + 3, tab.top + (tab.Height() - 16) / 2 + 1)
                          : CPoint(tab.left + (tab.Width() - 16) / 2, tab.top + 3);
            pDC->DrawIconEx(at.x, at.y, page->m_hIcon, 16, 16, 0, 0, DI_NORMAL);
        }
        if (page->m_bActive) {
            if (horz)
                pDC->TextOut(tab.left + look.captionHorz.x, tab.top + look.captionHorz.y, page->m_sText);
            else
                pDC->TextOut(tab.right - look.captionVert.x, tab.top + look.captionVert.y, page->m_sText);
        }
        if (horz) {
            pDC->MoveTo(tab.right - 1, tab.top + 2), pDC->LineTo(tab.right - 1, tab.bottom);
        } else {
            pDC->MoveTo(tab.left, tab.bottom - 1), pDC->LineTo(tab.right, tab.bottom - 1);
        }
    }
}

// Lays every group of an edge bar out along rect (its client area less the bar's margins).
template <class Group>
void LayoutGroups(CPtrList& groups, CRect rect, CDC* pDC, CFont& font) {
    CFont* previous = pDC->SelectObject(&font);
    for (POSITION pos = groups.GetHeadPosition(); pos;)
        static_cast<Group*>(groups.GetNext(pos))->Layout(rect, pDC);
    pDC->SelectObject(previous);
}

template <class Group>
void DrawGroups(CPtrList& groups, CDC* pDC, CFont& font) {
    CFont* previous = pDC->SelectObject(&font);
    for (POSITION pos = groups.GetHeadPosition(); pos;) static_cast<Group*>(groups.GetNext(pos))->Draw(pDC);
    pDC->SelectObject(previous);
}

// Where a group's window slides out to (screen): from the edge bar's side facing the frame's
// centre, `extent` deep; on a top or left bar `offset` past the bar's origin.
inline CRect SlideTarget(CRect edgeBar, CSize extent, DWORD align, int offset) {
    CRect target = edgeBar;
    switch (align) {
        case CBRS_ALIGN_TOP:
            target.top += offset;
            target.bottom = target.top + extent.cy;
            break;
        case CBRS_ALIGN_BOTTOM:
            target.bottom = target.top;
            target.top = target.bottom - extent.cy;
            break;
        case CBRS_ALIGN_LEFT:
            target.left += offset;
            target.right = target.left + extent.cx;
            break;
        default:
            target.right = target.left;
            target.left = target.right - extent.cx;
            break;
    }
    return target;
}

// The group's page bar shown again where it was docked, and the emptied group deleted.
template <class Group>
void GiveBarBack(Group& group) {
    if (group.m_pBar && group.m_pBar->m_hWnd) {
        if (group.m_pBar->m_pDockSite) group.m_pBar->m_pDockSite->ShowControlBar(group.m_pBar, TRUE, FALSE);
        group.m_pBar->UpdateTabs();
    }
    group.m_pEdgeBar->RemoveEmptyGroups();  // deletes the group
}

// Asks the group's edge bar to restore the group once the current message has been handled.
template <class Group>
void PostRestore(Group& group) {
    if (group.m_pEdgeBar && group.m_pEdgeBar->m_hWnd)
        group.m_pEdgeBar->PostMessage(Group::EdgeBar::kMsgRestoreGroup, 0, reinterpret_cast<LPARAM>(&group));
}

}  // namespace docking
