// Brindle's tabbed page bar: a sizing bar holding page windows, one shown at a time. Its tabs are
// painted in the client area below the pages; its caption band only shows the title. A tab
// dragged sideways moves across the others, a tab dragged out of the row drags that page alone
// onto another bar's caption (a tab there) or elsewhere (a "New Bar" holding it), and a floating
// bar dropped on another bar's caption gives it all its pages. Its close button and pin are
// neither drawn nor hit.
#pragma once

#include "dock_page_bar_context.h"
#include "page_bar_core.h"
#include "sizing_control_bar.h"

namespace brindle {

// One page; other windows read the records in this order. The tab (m_rect) is in client
// coordinates of the bar; the icon is a resource icon.
class CPageItem : public docking::PageRecord {
public:
    // Paints the tab in the client area; shows the active page's window and hides the others.
    void Draw(CDC* pDC, BOOL bActive);
};

class CDockPageBar : public docking::PageBarCore<CSizingControlBar, CPageItem, CDockPageBarContext> {
    DECLARE_DYNAMIC(CDockPageBar)

public:
    // The band of tabs at the bottom of the client area, and the row a tab drag stays in.
    static constexpr int kTabBand = 27;
    static constexpr int kTabDragRow = 32;
    // Pages shown without an icon of their own get this one.
    static constexpr UINT kDefaultIcon = 171;

    CDockPageBar();
    ~CDockPageBar() override;

    // Appends a page (a window, its caption, an icon resource id); FALSE only for a null window.
    BOOL AddPage(CWnd* pWnd, LPCTSTR lpszCaption, UINT nIconID);
    // Renames pWnd's page and makes it active, or adds it (icon 171) as the active last page.
    void ShowPage(CWnd* pWnd, LPCTSTR lpszCaption);
    BOOL HasPage(const CWnd* pWnd) const;
    // Takes every page of pBar; the emptied bar leaves its dock bar and the frame and goes.
    void MergePages(CDockPageBar* pBar);
    // Appends a record taken from another bar.
    BOOL AddPageItem(CPageItem* pItem);

    void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;
    void PaintGripper(CDC* pDC, const CRect& rcClient) override;
    void CalcClientRect(CRect& rc, UINT nDockSide) override;
    void UpdateTabs() override;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT, CPoint) { Default(); }
    afx_msg void OnDestroy() {}
    DECLARE_MESSAGE_MAP()

private:
    CRect TabBand() const;
    // The client area less the tab band when there is one: where the pages go.
    CRect PagesRect() const;
};

}  // namespace brindle
