// CSpeedCfgDlg: the speed popup of the large pane, nine rows from "16x" to "1/16x". Releasing
// the button on a row posts WM_SET_SPEED with that row's speed to the owner; any release or
// press outside the popup closes it without a choice. The popup is made once and hidden after
// each use. Up and Down, Enter and Esc do the same from the keyboard.
#pragma once

#include <array>

#include "afxwin.h"
#include "paint_buffer.h"

class CSpeedCfgDlg : public CDialog {
public:
    // `owner` receives the chosen speed.
    explicit CSpeedCfgDlg(CWnd* owner = nullptr);

    BOOL Create(CWnd* owner);
    int HoveredRow() const { return hovered_; }
    const CRect& RowRect(int row) const { return rows_[static_cast<size_t>(row)]; }
    // The row at a client point, -1 outside every row.
    int RowAt(CPoint point) const;

    static constexpr int kRows = 9;

    // Up and Down move through the rows, Enter chooses one, Esc closes.
    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    void OnOK() override {}
    void OnCancel() override { Close(); }
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    void Close();

    CWnd* owner_ = nullptr;
    std::array<CRect, kRows> rows_{};
    int hovered_ = -1;
    CFont font_;
    PaintBuffer buffer_;
};
