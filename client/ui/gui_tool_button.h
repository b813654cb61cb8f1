// The flat tool button: an owner-drawn push button that stays flat until the cursor is over
// it, then shows a light face in a highlight frame with its icon lifted over a shadow; a 50 ms
// timer notices the cursor leaving. The menu bar's item and icon buttons derive from it.
#pragma once

#include "afxwin.h"

class CGuiToolButton : public CButton {
public:
    CGuiToolButton();

    // The look (kGuiStyle*) and whether the resting face is painted with a solid brush.
    virtual void SetStyle(int nStyle, BOOL bFill);
    // The tip shown over the button; null clears it and switches the tip off. Nothing happens
    // before the button's window exists.
    void SetToolTip(LPCTSTR lpszText);
    // The caption, measured in the button's default font (width 7 less than the text's).
    void SetCaption(const CString& caption);
    // The icon (not owned), its size taken from its hot spot.
    void SetIcon(HICON hIcon);

    int m_nStyle;
    BOOL m_bFill = TRUE;
    CToolTipCtrl m_toolTip;
    HICON m_hIcon = 0;
    int m_nIconWidth = 0;
    int m_nIconHeight = 0;
    int m_nCaptionWidth = 0;
    int m_nCaptionHeight = 0;
    CString m_strCaption;
    COLORREF m_clrFace;
    BOOL m_bHover = FALSE;
    BOOL m_bLift = TRUE;     // the icon lifts over a shadow while hovered
    BOOL m_bCenter = FALSE;  // icon at mid-width, caption right after it
    COLORREF m_clrText = RGB(0, 0, 0);
    BOOL m_bFrame = FALSE;  // a shadow frame at rest

protected:
    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
    void PreSubclassWindow() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    DECLARE_MESSAGE_MAP()

private:
    // Repaints at once what the parent shows under the button, then the button itself.
    void RedrawWithParent();
    void DrawFace(CDC* pDC, CRect& rect, UINT state);
    void DrawIcon(CDC* pDC, const CRect& rect, UINT state);
    void DrawCaption(CDC* pDC, const CRect& rect, UINT state);
};
