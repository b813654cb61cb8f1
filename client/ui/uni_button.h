// The shaped bitmap button: drawn from four state bitmaps (normal, pressed, hover, disabled)
// and shaped by a window region cut from the normal bitmap's white pixels, so that round or
// arrow-shaped buttons react only inside their visible shape. With m_bNotify set it reports
// the left button's press and release to its parent (the PTZ panel drives the camera with
// them).
#pragma once

#include <memory>
#include <vector>

#include "afxwin.h"

// To the parent (sent) when m_bNotify is set: wParam the button's control id, lParam 0.
constexpr UINT WM_UNIBUTTON_DOWN = WM_USER + 90;
constexpr UINT WM_UNIBUTTON_UP = WM_USER + 91;

class CUniButton : public CButton {
public:
    // Which white pixels of the normal bitmap leave the shape: from the top and the bottom of
    // each column up to its first other pixel or its middle (kColumns), the same along each row
    // (kRows), every white pixel (kAllWhite); any other mode keeps the whole rectangle.
    enum RegionMode { kColumns = 1, kRows = 2, kAllWhite = 3 };

    // Takes the four bitmaps (freeing the earlier ones, each handle once even when it serves
    // several states), takes the size from the normal one and shapes the window by it (no
    // shape without a normal bitmap). The fifth value is not read. Always TRUE.
    BOOL SetBitmaps(HBITMAP hNormal, HBITMAP hPressed, HBITMAP hHover, HBITMAP hDisabled, int nSpare,
                    int nRegionMode);
    // The shape a normal bitmap gives in a region mode (the bitmap's own rectangle without the
    // pixels the mode removes).
    static HRGN CreateShapeRegion(HBITMAP hBitmap, int nRegionMode);

    CSize m_sizeBitmap;
    CBitmap* m_pbmNormal = nullptr;
    CBitmap* m_pbmPressed = nullptr;
    CBitmap* m_pbmHover = nullptr;
    CBitmap* m_pbmDisabled = nullptr;
    CBitmap* m_pbmShape = nullptr;
    BOOL m_bPressed = FALSE;
    BOOL m_bHover = FALSE;
    BOOL m_bCapture = FALSE;
    BOOL m_bNotify = FALSE;

protected:
    void PreSubclassWindow() override;
    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnCaptureChanged(CWnd* pWnd);
    DECLARE_MESSAGE_MAP()

private:
    // Hovering follows the point: inside the shape the button holds the capture (which tells
    // it when the cursor leaves), outside it lets the mouse go.
    void UpdateHover(CPoint point);
    BOOL HitRegion(CPoint point) const;
    void Notify(UINT message);

    std::vector<std::unique_ptr<CBitmap>> bitmaps_;  // each distinct handle once
};
