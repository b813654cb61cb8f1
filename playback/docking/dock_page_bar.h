// Brindle's tabbed page bar: a sizing bar holding page windows, one shown at a time. Its tabs are
// painted in the client area below the pages; its caption band only shows the title. A tab
// dragged sideways moves across the others, a tab dragged out of the row drags that page alone
// onto another bar's caption (a tab there) or elsewhere (a "New Bar" holding it), and a floating
// bar dropped on another bar's caption gives it all its pages.
#pragma once

#include "caption_buttons.h"
#include "sizing_control_bar.h"

namespace brindle {

class CDockPageBarContext;

// One page; other windows read the records in this order.
class CPageItem {
public:
    // Paints the tab in the client area; shows the active page's window and hides the others.
    void Draw(CDC* pDC, BOOL bActive);

    CWnd* m_pWnd = nullptr;  // not owned; a child of the bar
    CString m_sText;
    HICON m_hIcon = 0;  // not owned (a resource icon)
    int m_nWidth = 0;   // the tab's width, fixed when the page is added
    CRect m_rect;       // the tab, client coordinates of the bar
};

class CDockPageBar : public CSizingControlBar {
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
    // Removes the page of pWnd (its window stays, hidden); a bar left without pages hides.
    void RemovePage(CWnd* pWnd);
    void ActivatePage(CWnd* pWnd);
    void SetActivePage(int nIndex);
    void SetPageTitle(CWnd* pWnd, LPCTSTR lpszText);
    // Takes the active page's record out and hands it to the caller; null when none is active.
    CPageItem* DetachActivePage();
    void EnableDocking(DWORD dwDockStyle) override;

    void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;
    void PaintGripper(CDC* pDC, const CRect& rcClient) override;
    void CalcClientRect(CRect& rc, UINT nDockSide) override;
    virtual BOOL IsDocked();
    virtual void UpdateTabs();

    CPageItem* PageAt(int nIndex) const;
    int FindPage(const CWnd* pWnd) const;

    int m_nCaptionHeight = 20;
    CPtrList m_PageList;     // CPageItem*, in tab order
    CPtrList m_ContextList;  // the dock contexts EnableDocking made
    int m_nActivePage = -1;
    BOOL m_bFocus = FALSE;
    CString m_strTitle;
    docking::CCloseButton m_btnClose;  // neither drawn nor hit
    docking::CStudButton m_btnPin;
    CFont m_font;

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
    void MakeFirstPageActive();
    CPageItem* TakePage(int nIndex);
    // Runs the tab drag: across the tabs while the cursor stays in the row; out of it, the page
    // is dragged alone.
    void DragTab();
    void HideWhenEmpty();
};

}  // namespace brindle
