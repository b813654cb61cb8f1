// Brindle's auto-hide page window: a pop-up owned by the edge bar that shows a pinned bar's page
// at once (no slide) and hides when it is deactivated. Its caption has a close button (hides it)
// and a pin (puts the page bar back).
#pragma once

#include "caption_buttons.h"

namespace brindle {

class CHideItem;

class CAHFloatWnd : public CWnd {
    DECLARE_DYNAMIC(CAHFloatWnd)

public:
    // Hit codes of the caption's buttons.
    static constexpr UINT kHitClose = 23;
    static constexpr UINT kHitPin = 22;

    CAHFloatWnd();

    // Made hidden at rect (screen), owned by pOwner.
    BOOL Create(CWnd* pOwner, const CRect& rect, DWORD dwAlign, CHideItem* pItem);

    DWORD m_dwAlign = 0;
    docking::CCloseButton m_btnClose;
    docking::CStudButton m_btnPin;
    CHideItem* m_pOwnerItem = nullptr;
    CFont m_font;
    CString m_strCaption{L"Test"};
    BOOL m_bActive = FALSE;

protected:
    afx_msg void OnNcCalcSize(BOOL bCalcValidRects, NCCALCSIZE_PARAMS* lpncsp);
    afx_msg LRESULT OnNcHitTest(CPoint point);
    afx_msg void OnNcPaint();
    afx_msg BOOL OnNcActivate(BOOL bActive);
    afx_msg void OnNcLButtonUp(UINT nHitTest, CPoint point);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    DECLARE_MESSAGE_MAP()

private:
    // The caption band in window coordinates.
    CRect CaptionBand() const;
};

}  // namespace brindle
