// The auto-hide slide-out window: one per tab group of an edge bar, a child of the frame that
// slides the group's page out of the edge in six steps, stays while the mouse is over it or its
// tab and slides back in when the mouse has left. Its caption has a close button (hides it) and
// a pin (puts the page bar back where it was docked).
#pragma once

#include "caption_buttons.h"

class CHideItem;
class CHidePageItem;

// Hit codes of the slide-out window's caption.
constexpr UINT HTFLOATCLOSE = 23;
constexpr UINT HTFLOATCAPTION = 26;

class CAHFloatWnd : public CWnd {
    DECLARE_DYNAMIC(CAHFloatWnd)

public:
    // Timers: slide in, slide out, and the check whether the mouse has left.
    static constexpr UINT_PTR kTimerSlideIn = 1;
    static constexpr UINT_PTR kTimerSlideOut = 2;
    static constexpr UINT_PTR kTimerLeaveCheck = 5;
    static constexpr UINT kSlidePeriod = 5;
    static constexpr UINT kLeaveCheckPeriod = 200;

    CAHFloatWnd();

    // Made hidden at rect (client coordinates of pParent), a child of it, for the group.
    BOOL Create(CWnd* pParent, const CRect& rect, DWORD dwAlign, CHideItem* pOwner);
    // Starts sliding out (kTimerSlideOut) or in (kTimerSlideIn).
    void StartSlide(UINT_PTR nTimer);
    // Places the window at step m_nStep of the slide.
    void MoveToSlideStep();
    // Stops every timer and the slide; the window stays where it is.
    void StopSliding();

    DWORD m_dwAlign = 0;
    docking::CCloseButton m_btnClose;
    docking::CStudButton m_btnPin;
    CRect m_rcCaption;  // window coordinates
    BOOL m_bKeepOpen = FALSE;
    CRect m_rcShown;  // frame client coordinates
    int m_nStep = 0;
    int m_nSteps = 6;
    BOOL m_bSliding = FALSE;
    UINT_PTR m_nSlideTimer = 0;
    CHideItem* m_pOwnerItem = nullptr;
    CHidePageItem* m_pPage = nullptr;
    CFont m_font;
    CString m_strCaption{L"AutoHideFloatWnd"};
    BOOL m_bActive = FALSE;

protected:
    afx_msg void OnNcCalcSize(BOOL bCalcValidRects, NCCALCSIZE_PARAMS* lpncsp);
    afx_msg LRESULT OnNcHitTest(CPoint point);
    afx_msg void OnNcPaint();
    afx_msg void OnNcMouseMove(UINT nHitTest, CPoint point);
    afx_msg void OnNcLButtonDown(UINT nHitTest, CPoint point);
    afx_msg void OnNcLButtonUp(UINT nHitTest, CPoint point);
    afx_msg int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message);
    afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnGetMinMaxInfo(MINMAXINFO* lpMMI);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    DECLARE_MESSAGE_MAP()

private:
    // The client rectangle's insets from the window rectangle for the side.
    CRect Insets() const;
    void RepaintFrame() { SendMessage(WM_NCPAINT); }
    // The buttons' hover and pushed flags for the cursor (window coordinates); TRUE when any
    // changed.
    bool TrackButtons(CPoint at);
};
