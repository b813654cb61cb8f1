// The tabbed docking page bar: a sizing bar holding page windows, one shown at a time. Docked,
// it draws a caption band with the active page's title, a pin and a close button; with two or
// more pages, a row of tabs along its bottom. Caption and tabs are its non-client area, so a page
// fills the client area. A click on a tab activates its page, a tab dragged sideways swaps with
// its neighbour, the close button closes the active page (hides the bar on its last), the pin
// moves the bar into the auto-hide edge bar of its side (CAutoHideFrame), and a caption drag
// moves the bar to another side, beside another page bar or into a floating frame
// (CDockPageBarContext).
#pragma once

#include "caption_buttons.h"
#include "sizing_control_bar.h"

using docking::CCloseButton;
using docking::CMyButton;
using docking::CStudButton;

class CDockPageBarContext;

// One page; other windows read the records in this order.
class CPageItem {
public:
    // Paints the tab: the active one raised in the button face, others grey with a separator;
    // shows the active page's window and hides the others.
    void Draw(CDC* pDC, BOOL bActive);

    CWnd* m_pWnd = nullptr;  // not owned; a child of the bar
    CString m_sText;
    HICON m_hIcon = 0;  // not owned
    int m_nWidth = 0;   // the tab's width, fixed when the page is added
    CRect m_rect;       // the tab, window coordinates of the bar
};

// Hit codes of the caption and the tab row, besides the sizing edges.
constexpr UINT HTPIN = 22;
constexpr UINT HTCAPTIONBAND = 24;
constexpr UINT HTTABROW = 25;
constexpr UINT HTCLOSEBUTTON = 27;

class CDockPageBar : public CSizingControlBar {
    DECLARE_DYNAMIC(CDockPageBar)

public:
    CDockPageBar();
    ~CDockPageBar() override;

    // Appends a page (a window, its caption, an icon or null); FALSE only for a null window.
    BOOL AddPage(CWnd* pWnd, LPCTSTR lpszCaption, HICON hIcon);
    // Removes the page of pWnd (its window stays, hidden); a bar left without pages hides.
    void RemovePage(CWnd* pWnd);
    void ActivatePage(CWnd* pWnd);
    void SetActivePage(int nIndex);
    void SetPageTitle(CWnd* pWnd, LPCTSTR lpszText);
    // Takes the active page's record out and hands it to the caller; null when none is active.
    CPageItem* DetachActivePage();
    // Docking on every side, through the bar's own dock context.
    void EnableDocking(DWORD dwDockStyle) override;

    void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;
    void PaintGripper(CDC* pDC, const CRect& rcClient) override;
    void CalcClientRect(CRect& rc, UINT nDockSide) override;
    // Docked on one of the frame's four sides.
    virtual BOOL IsDocked();
    // Lays out the tabs and the page windows.
    virtual void UpdateTabs();

    // The page record at a list position, or null; the index of pWnd's page, or -1.
    CPageItem* PageAt(int nIndex) const;
    int FindPage(CWnd* pWnd) const;

    int m_nCaptionHeight = 20;
    CPtrList m_PageList;     // CPageItem*, in tab order
    CPtrList m_ContextList;  // the dock contexts EnableDocking made
    int m_nActivePage = -1;
    BOOL m_bFocus = FALSE;
    CString m_strTitle;
    CCloseButton m_btnClose;
    CStudButton m_btnPin;
    CFont m_font;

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
    // Repaints the non-client area and invalidates the client area.
    void Repaint(BOOL bErase = FALSE);
    void MakeFirstPageActive();
    // Unlinks the page at nIndex (hidden), makes page 0 active; returns its record.
    CPageItem* TakePage(int nIndex);
    // Runs the tab drag: one exchange with a neighbouring tab at most.
    void DragTab();
    // Moves the bar into the auto-hide edge bar of its side.
    void AutoHide();
};
