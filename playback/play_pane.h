// CPlayPane: the position bar of the large pane. It shows how far a file has played (the
// owner sets the range and the position and repaints it) and turns a click into a seek request
// to its parent, WM_SEEK_TO with the second under the mouse.
#pragma once

#include "afxwin.h"
#include "paint_buffer.h"

class CPlayPane : public CStatic {
public:
    CPlayPane() = default;

    void SetRange(int seconds) { range_ = seconds; }
    int GetRange() const { return range_; }
    void SetPos(int seconds) { position_ = seconds; }
    int GetPos() const { return position_; }
    void SetColors(COLORREF frame, COLORREF track, COLORREF fill);
    bool IsHovered() const { return hovered_; }

    // The second under client x on a bar `width` pixels wide showing `range` seconds; -1 when
    // the bar has no width (nothing can be pointed at).
    static int SecondAt(int x, int width, int range);

protected:
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnMouseLeave();
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    DECLARE_MESSAGE_MAP()

private:
    int range_ = 0;
    int position_ = 0;
    bool hovered_ = false;
    COLORREF frame_ = RGB(122, 122, 122);
    COLORREF track_ = RGB(22, 22, 22);
    COLORREF fill_ = RGB(13, 120, 210);
    PaintBuffer buffer_;
};
