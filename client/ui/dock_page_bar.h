// The tabbed docking page bar: a sizing bar holding page windows, one shown at a time. Docked,
// it draws a caption band with the active page's title, a pin and a close button; with two or
// more pages, a row of tabs along its bottom. Caption and tabs are its non-client area, so a page
// fills the client area. A click on a tab activates its page, a tab dragged sideways swaps with
// its neighbour, the close button closes the active page (hides the bar on its last), the pin
// moves the bar into the auto-hide edge bar of its side (CAutoHideFrame), and a caption drag
// moves the bar to another side, beside another page bar or into a floating frame
// (CDockPageBarContext).
#pragma once

#include "dock_page_bar_context.h"
#include "page_bar_core.h"
#include "sizing_control_bar.h"

using docking::CCloseButton;
using docking::CMyButton;
using docking::CStudButton;

// One page; other windows read the records in this order. The tab (m_rect) is in window
// coordinates of the bar.
class CPageItem : public docking::PageRecord {
public:
    // Paints the tab: the active one raised in the button face, others grey with a separator;
    // shows the active page's window and hides the others.
    void Draw(CDC* pDC, BOOL bActive);
};

// Hit codes of the caption and the tab row, besides the sizing edges.
constexpr UINT HTPIN = 22;
constexpr UINT HTCAPTIONBAND = 24;
constexpr UINT HTTABROW = 25;
constexpr UINT HTCLOSEBUTTON = 27;

class CDockPageBar : public docking::PageBarCore<CSizingControlBar, CPageItem, CDockPageBarContext> {
    DECLARE_DYNAMIC(CDockPageBar)

public:
    CDockPageBar();
    ~CDockPageBar() override;

    // Appends a page (a window, its caption, an icon or null); FALSE only for a null window.
    BOOL AddPage(CWnd* pWnd, LPCTSTR lpszCaption, HICON hIcon);

    void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;
    void PaintGripper(CDC* pDC, const CRect& rcClient) override;
    void CalcClientRect(CRect& rc, UINT nDockSide) override;
    void UpdateTabs() override;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg LRESULT OnNcHitTest(CPoint point);
    afx_msg void OnNcPaint();
    afx_msg void OnNcLButtonDown(UINT nHitTest, CPoint point);
    afx_msg void OnNcLButtonUp(UINT nHitTest, CPoint point);
    afx_msg void OnNcLButtonDblClk(UINT nHitTest, CPoint point);
    // The framework takes the bar out of its dock bar and frame when the window goes
    // (WM_NCDESTROY), not here.
    afx_msg void OnDestroy() {}
    DECLARE_MESSAGE_MAP()

private:
    // The page rows in window coordinates: where the tabs are laid out, what hit tests as
    // the tab row, and the caption band's hit area.
    CRect TabLayoutRow() const;
    CRect TabHitRow() const;
    CRect CaptionHitRect() const;
    CSize WindowSize() const;
    // Moves the bar into the auto-hide edge bar of its side.
    void AutoHide();
};
