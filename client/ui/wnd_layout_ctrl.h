// The layout picker: a static control showing the ten video-wall layouts as a row of numbered
// cells (1, 4, 6, 8, 9, 16, 20, 25, 36 and 72 panes); a click picks one, and the cells up to the
// picked one are drawn dark, like a level bar. The local settings dialog takes it over from its
// template.
#pragma once

#include "afxwin.h"

class CWndLayoutCtrl : public CStatic {
public:
    static constexpr int kCells = 10;
    static constexpr int kPanes[kCells] = {1, 4, 6, 8, 9, 16, 20, 25, 36, 72};

    // Divides the client width into the cells; called once the control has its size (the cells
    // stay as they are when it is resized later).
    void CalcCells();
    // The picked cell's pane count; 4 when the selection is outside the cells.
    int GetLayout() const;
    // Picks the cell of that pane count; any other count leaves the selection. No repaint.
    void SetLayout(int nPanes);

    int m_nSelected = 1;
    CRect m_rcCells[kCells];

protected:
    void PreSubclassWindow() override;
    afx_msg void OnPaint();
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    DECLARE_MESSAGE_MAP()
};
