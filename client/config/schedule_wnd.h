// The week grid of the schedule dialog: 7 days (Sunday first) by 96 quarter hours, edited by
// dragging with the left button along one day: a drag that starts on an off cell turns the
// dragged cells on, one that starts on an on cell turns them off. Hovering shows the run of equal
// cells around the mouse as a tooltip ("08:00-12:00(开启录象)").
//
// Geometry, from the client rectangle: rows of 12-pixel cells from y = 22 + day * pitch, cells
// from x = 140 + quarter * width, width (R - 140) / 95, pitch (B - 50) / 6.
#pragma once

#include <optional>

#include "afxwin.h"
#include "core/registry_references.h"

class CScheduleWnd : public CWnd {
public:
    static constexpr int kQuarters = 96;

    BOOL Create(const RECT& rect, CWnd* pParentWnd, UINT nID);
    // After creation: tooltip, day names, an empty table, geometry; repaints.
    void Init();
    // All cells off, the day numbers 0 to 6, no drag day.
    void ClearTable();

    // The cell's rectangle in client coordinates (its right and bottom edges included).
    CRect CellRect(int day, int quarter) const;
    // The tooltip of the cell: the run of equal cells around it.
    CString RunText(int day, int quarter) const;
    const CString& TipText() const { return tipText_; }

    ScheduleTable m_table;  // the schedule being edited; the dialog copies it in and out
    int m_dragDay = -1;

protected:
    BOOL PreTranslateMessage(MSG* pMsg) override;
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    struct Cell {
        int day;
        int quarter;
    };
    // The cell under the point (both edges of a cell count).
    std::optional<Cell> CellAt(CPoint point) const;
    // The column under x while dragging, clamped to 0..95.
    int DragColumnAt(int x) const;
    int CellLeft(int quarter) const { return left_ + kLabelWidth + quarter * cellWidth_; }
    int RowTop(int day) const { return top_ + day * pitch_; }

    static constexpr int kLabelWidth = 120;

    CString dayNames_[ScheduleTable::kDays];
    CFont dayFont_;
    CFont hourFont_;
    CToolTipCtrl tip_;
    CString tipText_;
    int top_ = 0, bottom_ = 0, left_ = 0, right_ = 0;
    int cellWidth_ = 1, pitch_ = 1;
    bool dragging_ = false;
    bool erase_ = false;
    int dragStart_ = 0, dragEnd_ = 0;
    int lowest_ = 0, highest_ = 0;
    CRect repaint_;
};
