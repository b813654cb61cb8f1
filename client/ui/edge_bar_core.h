// What the programs' auto-hide edge bars share: the four sides and their ids, making and
// destroying a frame's edge bars, the list of tab groups (one per pinned page bar), the space an
// edge bar takes in the frame's layout, and the layout of a group's tabs. Ostrel's edge bars
// (auto_hide_bar) and Brindle's differ in look, thickness and how a page shows.
#pragma once

#include <algorithm>

#include "afxwin.h"

namespace docking {

// The edge bars' control ids.
constexpr UINT kEdgeBarTop = 59435;
constexpr UINT kEdgeBarBottom = 59436;
constexpr UINT kEdgeBarLeft = 59437;
constexpr UINT kEdgeBarRight = 59438;

struct EdgeBarSide {
    UINT dockBar;  // the frame's dock bar of that side
    UINT id;       // the edge bar's
    DWORD style;
};
inline constexpr EdgeBarSide kEdgeBarSides[] = {{AFX_IDW_DOCKBAR_TOP, kEdgeBarTop, CBRS_TOP},
                                                {AFX_IDW_DOCKBAR_BOTTOM, kEdgeBarBottom, CBRS_BOTTOM},
                                                {AFX_IDW_DOCKBAR_LEFT, kEdgeBarLeft, CBRS_LEFT},
                                                {AFX_IDW_DOCKBAR_RIGHT, kEdgeBarRight, CBRS_RIGHT}};

// The window the frame lays its bars around: its active view, else its first pane (a frame
// without a document holds a plain window there). A slide-out goes above it; a caption drag
// docks at its sides.
inline CWnd* FrameView(CFrameWnd* frame) {
    if (CView* view = frame->GetActiveView()) return view;
    return frame->GetDlgItem(AFX_IDW_PANE_FIRST);
}

template <class Bar>
Bar* FindEdgeBar(CFrameWnd* frame, UINT id) {
    return dynamic_cast<Bar*>(frame->GetControlBar(id));
}

// Makes the frame's missing edge bars (before its dock bars, so they lie outside them) and
// enables docking on every side. FALSE when one could not be made.
template <class Bar>
BOOL MakeEdgeBars(CFrameWnd* frame) {
    for (const EdgeBarSide& side : kEdgeBarSides) {
        if (FindEdgeBar<Bar>(frame, side.id)) continue;
        auto* bar = new Bar;
        if (!bar->Create(frame, side.style | WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                         side.id)) {
            delete bar;
            return FALSE;
        }
    }
    frame->CFrameWnd::EnableDocking(CBRS_ALIGN_ANY);
    return TRUE;
}

template <class Bar>
void DestroyEdgeBars(CFrameWnd* frame) {
    for (const EdgeBarSide& side : kEdgeBarSides) {
        if (Bar* bar = FindEdgeBar<Bar>(frame, side.id)) {
            bar->DestroyWindow();
            delete bar;
        }
    }
}

// The hit code a slide-out window keeps: only the border facing the frame's centre resizes.
inline LRESULT FacingBorderHit(DWORD dwAlign, LRESULT hit) {
    const LRESULT facing = dwAlign == CBRS_ALIGN_TOP      ? HTBOTTOM
                           : dwAlign == CBRS_ALIGN_BOTTOM ? HTTOP
                           : dwAlign == CBRS_ALIGN_LEFT   ? HTRIGHT
                                                          : HTLEFT;
    return hit == facing ? hit : HTNOWHERE;
}

// Lays a group's tabs out from the start of rect along the bar: each tabLength long, the active
// one longer by activeExtra and its caption's extent; the group's rectangle ends at its last tab
// and rect's start moves past it and the gap.
template <class Page>
CRect LayoutTabGroup(const CArray<Page*, Page*>& pages, int active, CRect& rect, bool horz, CDC* pDC,
                     int tabLength, int activeExtra, int gap) {
    CRect group = rect;
    int pos = horz ? rect.left : rect.top;
    for (int i = 0; i < pages.GetSize(); ++i) {
        Page* page = pages[i];
        page->m_bActive = i == active;
        const int length =
            tabLength + (page->m_bActive ? activeExtra + pDC->GetTextExtent(page->m_sText).cx : 0);
        page->m_rect = rect;
        (horz ? page->m_rect.left : page->m_rect.top) = pos;
        (horz ? page->m_rect.right : page->m_rect.bottom) = pos + length;
        pos += length;
    }
    (horz ? group.right : group.bottom) = pos;
    (horz ? rect.left : rect.top) = pos + gap;
    return group;
}

template <class Page>
int HitTabGroup(const CArray<Page*, Page*>& pages, CPoint point) {
    for (int i = 0; i < pages.GetSize(); ++i)
        if (pages[i]->m_rect.PtInRect(point)) return i;
    return -1;
}

// An edge bar's group list: Item is the group (with AttachBar, m_pBar and m_arrPages), PageBar
// the page bar it takes over.
template <class Item, class PageBar>
class EdgeBarCore : public CControlBar {
public:
    ~EdgeBarCore() override { DeleteGroups(); }

    // Keeps dwStyle's CBRS_ALL bits (the side), the other bits make the window; the tab font runs
    // top to bottom down the left and right bars.
    BOOL Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID) {
        m_dwStyle = dwStyle & CBRS_ALL;
        m_dwBarStyle = m_dwStyle;
        LPCTSTR className = AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW, ::LoadCursor(0, IDC_ARROW),
                                                ::GetSysColorBrush(COLOR_BTNFACE));
        const int escapement = Horizontal() ? 0 : -900;
        m_font.CreateFont(13, 0, escapement, escapement, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0,
                          0, 0, 16, L"Tahoma");
        return CWnd::Create(className, nullptr, (dwStyle & ~CBRS_ALL) | WS_CLIPCHILDREN, CRect(), pParentWnd,
                            nID);
    }

    // Takes a docked page bar over as a new group (once).
    void AddBar(PageBar* pBar) {
        if (!pBar) return;
        for (POSITION pos = m_listGroups.GetHeadPosition(); pos;)
            if (static_cast<Item*>(m_listGroups.GetNext(pos))->m_pBar == pBar) return;
        auto* group = new Item;
        if (!group->AttachBar(pBar, static_cast<typename Item::EdgeBar*>(this), m_dwStyle & CBRS_ALIGN_ANY)) {
            delete group;
            if (pBar->m_pDockSite) pBar->m_pDockSite->ShowControlBar(pBar, TRUE, FALSE);
            return;
        }
        m_dwBarStyle |= WS_VISIBLE;
        m_listGroups.AddTail(group);
        Invalidate();
    }

    // Deletes the groups without pages; without groups the bar takes no space.
    void RemoveEmptyGroups() {
        for (POSITION pos = m_listGroups.GetHeadPosition(); pos;) {
            const POSITION at = pos;
            auto* group = static_cast<Item*>(m_listGroups.GetNext(pos));
            if (!group->m_arrPages.IsEmpty()) continue;
            m_listGroups.RemoveAt(at);
            delete group;
        }
        if (m_listGroups.IsEmpty()) m_dwBarStyle &= ~WS_VISIBLE;
        Invalidate();
        if (CFrameWnd* frame = GetParentFrame()) frame->RecalcLayout();
    }

    // The group whose address is lParam (a restore posted by its pin), or null: the message may
    // come late or be forged.
    Item* GroupOf(LPARAM lParam) const {
        for (POSITION pos = m_listGroups.GetHeadPosition(); pos;) {
            auto* group = static_cast<Item*>(const_cast<CPtrList&>(m_listGroups).GetNext(pos));
            if (reinterpret_cast<LPARAM>(group) == lParam) return group;
        }
        return nullptr;
    }

    bool Horizontal() const { return (m_dwStyle & CBRS_ORIENT_HORZ) != 0; }

    CPtrList m_listGroups{10};  // Item*, owned
    CSize m_size;
    CFont m_font;
    DWORD m_dwBarStyle = 0;

protected:
    // WM_SIZEPARENT: hidden without groups; otherwise the bar takes its thickness from its side.
    LRESULT SizeParent(AFX_SIZEPARENTPARAMS* layout, int thicknessTop, int thicknessBottom,
                       int thicknessSide) {
        if (!(m_dwBarStyle & WS_VISIBLE)) {
            if (layout->hDWP && IsWindowVisible())
                SetWindowPos(nullptr, 0, 0, 0, 0,
                             SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            return 0;
        }
        CRect& room = *reinterpret_cast<CRect*>(&layout->rect);
        CRect rect = room;
        const int height = std::max(static_cast<int>(room.Height()), 0);
        const int width = std::max(static_cast<int>(room.Width()), 0);
        switch (m_dwStyle & CBRS_ALIGN_ANY) {
            case CBRS_ALIGN_TOP: rect.bottom = room.top += std::min(thicknessTop, height); break;
            case CBRS_ALIGN_BOTTOM: rect.top = room.bottom -= std::min(thicknessBottom, height); break;
            case CBRS_ALIGN_LEFT: rect.right = room.left += std::min(thicknessSide, width); break;
            default: rect.left = room.right -= std::min(thicknessSide, width); break;
        }
        m_size = rect.Size();
        if (layout->hDWP) {
            AfxRepositionWindow(layout, m_hWnd, &rect);
            if (!IsWindowVisible())
                SetWindowPos(nullptr, 0, 0, 0, 0,
                             SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        return 0;
    }

    void DeleteGroups() {
        for (POSITION pos = m_listGroups.GetHeadPosition(); pos;)
            delete static_cast<Item*>(m_listGroups.GetNext(pos));
        m_listGroups.RemoveAll();
    }
};

}  // namespace docking
