/*
 * Paints a click-to-flip box from a picture and a label and tells the parent of each flip. One
 * paint pass covers background, picture and text, so the erase step does nothing. A click changes
 * the state first, then asks for a repaint and posts the new state.
 */
#include "color_check_box.h"

#include "playback_messages.h"

BEGIN_MESSAGE_MAP(CColorCheckBox, CStatic)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

void CColorCheckBox::OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    // The parent's background, when it gives one: the box is drawn over it.
    const auto brush = static_cast<HBRUSH>(GetParent()->SendMessage(
        WM_CTLCOLORSTATIC, static_cast<WPARAM>(dc.GetSafeHdc()), static_cast<LPARAM>(m_hWnd)));
    if (brush && brush != static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH))) ::FillRect(dc, &client, brush);
    // One margin serves for left and top: in a control 20 px high a 16 px picture gets margin 2
    // and ends at x 18, short of the text at 20.
    const int margin = (client.Height() - imageSize) / 2;
    DrawImageEx(checked ? checkedImage : uncheckedImage, dc, margin, margin, imageSize, imageSize);
    if (!font_.GetSafeHandle()) font_.CreatePointFont(90, L"微软雅黑");
    CFont* previous = dc.SelectObject(&font_);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(textColor);
    CString text;
    GetWindowText(text);
    CRect textRect = client;
    textRect.left = 20;
    dc.DrawText(text, &textRect, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    dc.SelectObject(previous);
}

BOOL CColorCheckBox::OnEraseBkgnd(CDC*) { return TRUE; }

void CColorCheckBox::OnLButtonDown(UINT nFlags, CPoint point) {
    checked = !checked;
    Invalidate();
    GetParent()->PostMessage(WM_FILTER_CHECK, static_cast<WPARAM>(GetDlgCtrlID()), checked ? 1 : 0);
    CStatic::OnLButtonDown(nFlags, point);
}
