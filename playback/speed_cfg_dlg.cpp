/*
 * Draws a list of playback speeds, follows the mouse and the keyboard over it, and posts the
 * chosen speed to the owner. OnSize lays out the row rectangles, which painting, hit testing and
 * the key handling all read. A button release or Enter posts the speed, and Close ends each use by
 * hiding the window.
 */
#include "speed_cfg_dlg.h"

#include "brindle_resource.h"
#include "playback_messages.h"

BEGIN_MESSAGE_MAP(CSpeedCfgDlg, CDialog)
ON_WM_SIZE()
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

CSpeedCfgDlg::CSpeedCfgDlg(CWnd* owner) : CDialog(IDD_SPEED_CFG, owner), owner_(owner) {}

BOOL CSpeedCfgDlg::Create(CWnd* owner) {
    owner_ = owner;
    return CDialog::Create(IDD_SPEED_CFG, owner);
}

int CSpeedCfgDlg::RowAt(CPoint point) const {
    for (int row = 0; row < kRows; ++row)
        if (rows_[static_cast<size_t>(row)].PtInRect(point)) return row;
    return -1;
}

void CSpeedCfgDlg::OnSize(UINT nType, int cx, int cy) {
    CDialog::OnSize(nType, cx, cy);
    // Below nine pixels the rows have no height: nothing can be pointed at.
    const int rowHeight = cy / kRows;
    // Splits the rounding remainder above and below: a height of 104 gives rows of 11, with 2
    // pixels on top and 3 at the bottom.
    const int top = (cy - kRows * rowHeight) / 2;
    for (int row = 0; row < kRows; ++row)
        rows_[static_cast<size_t>(row)] = CRect(0, top + row * rowHeight, cx, top + (row + 1) * rowHeight);
    if (rowHeight == 0) hovered_ = -1;
}

void CSpeedCfgDlg::OnPaint() {
    CPaintDC screen(this);
    CRect client;
    GetClientRect(&client);
    CDC& dc = buffer_.Begin(screen, client.Size());
    dc.FillSolidRect(&client, RGB(122, 122, 122));
    // The font is made at the first paint and kept for the later ones.
    if (!font_.GetSafeHandle()) font_.CreatePointFont(110, L"宋体");
    CFont* previous = dc.SelectObject(&font_);
    dc.SetBkMode(TRANSPARENT);
    for (int row = 0; row < kRows; ++row) {
        CRect rect = rows_[static_cast<size_t>(row)];
        if (rect.IsRectEmpty()) continue;
        if (row == hovered_) dc.FillSolidRect(&rect, RGB(253, 126, 14));
        dc.SetTextColor(row == hovered_ ? RGB(222, 222, 222) : RGB(22, 22, 22));
        dc.DrawText(SpeedName(kMaxSpeed - row), &rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    dc.SelectObject(previous);
    buffer_.End(screen);
}

// OnPaint fills the whole client area through the buffer, so a separate erase would only add
// flicker.
BOOL CSpeedCfgDlg::OnEraseBkgnd(CDC*) { return TRUE; }

void CSpeedCfgDlg::OnMouseMove(UINT nFlags, CPoint point) {
    // With the mouse captured, presses and releases outside the popup arrive here too, which is
    // how they can close it.
    if (::GetCapture() != m_hWnd) SetCapture();
    const int row = RowAt(point);
    if (row != hovered_) {
        hovered_ = row;
        Invalidate();
    }
    CDialog::OnMouseMove(nFlags, point);
}

void CSpeedCfgDlg::OnLButtonDown(UINT nFlags, CPoint point) {
    CRect client;
    GetClientRect(&client);
    if (!client.PtInRect(point)) {
        Close();
        return;
    }
    CDialog::OnLButtonDown(nFlags, point);
}

void CSpeedCfgDlg::OnLButtonUp(UINT nFlags, CPoint point) {
    const int row = RowAt(point);
    if (row >= 0 && owner_) owner_->PostMessage(WM_SET_SPEED, static_cast<WPARAM>(kMaxSpeed - row), 0);
    Close();
    CDialog::OnLButtonUp(nFlags, point);
}

BOOL CSpeedCfgDlg::PreTranslateMessage(MSG* pMsg) {
    // Up and Down move through the rows, Enter takes the row, Esc closes (the dialog's cancel).
    if (pMsg->message == WM_KEYDOWN && pMsg->hwnd == m_hWnd) {
        if ((pMsg->wParam == VK_UP || pMsg->wParam == VK_DOWN) && !rows_[0].IsRectEmpty()) {
            // Adding 8 modulo 9 is one row up: row 3 gives 11 % 9 = 2, and row 0 wraps to 8.
            const int step = pMsg->wParam == VK_UP ? kRows - 1 : 1;
            hovered_ = hovered_ < 0 ? (pMsg->wParam == VK_UP ? kRows - 1 : 0) : (hovered_ + step) % kRows;
            Invalidate();
            return TRUE;
        }
        if (pMsg->wParam == VK_RETURN) {
            if (hovered_ >= 0 && owner_)
                owner_->PostMessage(WM_SET_SPEED, static_cast<WPARAM>(kMaxSpeed - hovered_), 0);
            // With no row highlighted Enter only closes.
            Close();
            return TRUE;
        }
    }
    return CDialog::PreTranslateMessage(pMsg);
}

void CSpeedCfgDlg::Close() {
    // Releases the capture only if this window holds it, so another window's capture is left
    // alone.
    if (::GetCapture() == m_hWnd) ::ReleaseCapture();
    hovered_ = -1;
    ShowWindow(SW_HIDE);
}
