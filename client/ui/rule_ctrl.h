// The tick ruler: a static control with numbered ticks over a sunken groove and a triangular
// thumb on the current tick. While the left button drags, it posts the tick under the cursor to
// its parent (WM_RULE_POSCHANGE); the parent decides and moves the thumb with SetPos.
#pragma once

#include "afxwin.h"

// Posted to the parent while dragging: wParam the tick under the cursor, lParam 0.
constexpr UINT WM_RULE_POSCHANGE = WM_USER + 1001;

class CRuleCtrl : public CStatic {
public:
    CRuleCtrl();

    // Moves the thumb to the tick (not checked) and repaints; sends nothing.
    void SetPos(int nPos);
    int GetPos() const { return m_nPos; }
    // Ticks 0 .. nMax - nMin; set before the window is shown. A range below 1 draws one tick
    // and posts nothing.
    void SetRange(int nMin, int nMax);
    // The label of a long tick: the value ("%d") in style 0; in style 1 a speed factor, "1" at
    // half the range, "1/2^d" d below it, "2^d" d above it; empty in other styles.
    static CString LabelText(int nStyle, int nValue, int nRange);

    int m_nPos = 0;
    int m_nMin = 0;
    int m_nMax = 10;
    int m_nThumbWidth = 16;
    BOOL m_bAlternateTicks = TRUE;  // long labelled ticks alternate with short bare ones
    CRect m_rcThumb;
    int m_nFontSize = 100;   // tenths of a point
    int m_nThumbHeight = 8;  // rows of the thumb, and the groove's height
    int m_nLabelStyle = 0;   // 0 numbers, 1 speed factors ("1/2", "1", "2"), others none
    BOOL m_bDragging = FALSE;
    COLORREF m_clrBack;

protected:
    void PreSubclassWindow() override;

    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnCaptureChanged(CWnd* pWnd);
    DECLARE_MESSAGE_MAP()

private:
    // Where the ticks lie for the current client size.
    struct Geometry {
        int range;
        int step;
        int firstX;
        int width;
        int height;
        int X(int tick) const { return firstX + tick * step; }
    };
    Geometry Measure() const;
    // Posts every tick within half a step of x other than the current position.
    void DragStep(CPoint point);
    void DrawThumb(CDC* pDC) const;
};
