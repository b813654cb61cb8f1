// CHoverButton: a subclassed dialog button drawn from four images of its image list (0 normal,
// 1 hovered, 2 pressed or toggled on, 3 disabled) over a saved copy of its parent's background,
// with a tooltip while the mouse is over it. The owner fills the image list and the tip.
#pragma once

#include "afxwin.h"

class CHoverButton : public CButton {
public:
    CHoverButton() = default;

    CImageList imageList;

    // In toggle mode each pressed drawing flips the toggle state, and a button toggled on is
    // drawn pressed.
    void SetToggleMode(bool toggle) { toggleMode_ = toggle; }
    bool IsToggled() const { return toggled_; }
    void SetToggled(bool toggled) { toggled_ = toggled; }
    bool IsHovered() const { return hovered_; }
    // The tip shown while the mouse is over the button.
    void SetTooltipText(LPCWSTR text);
    // The parent's pixels under the button are taken again at the next drawing (after the
    // parent was repainted or the button moved).
    void MarkBackgroundStale() { backgroundStale_ = true; }

    // The image of the state: 2 pressed or toggled on, 3 disabled, 1 hovered, else 0.
    static int ImageFor(bool pressed, bool toggled, bool disabled, bool hovered);

    BOOL PreTranslateMessage(MSG* pMsg) override;
    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

protected:
    void PreSubclassWindow() override;
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnMouseLeave();
    afx_msg void OnMouseHover(UINT nFlags, CPoint point);
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    DECLARE_MESSAGE_MAP()

private:
    CToolTipCtrl& Tooltip();
    void SaveBackground(CDC& dc, const CRect& rect);

    bool hovered_ = false;
    bool tracking_ = false;
    bool toggleMode_ = false;
    bool toggled_ = false;
    CToolTipCtrl tooltip_;
    CString tipText_;
    CBitmap background_;
    bool backgroundStale_ = true;
};
