/*
 * Draws the picker and turns clicks into a selected cell index. CalcCells must run before clicks
 * and painting can work, since both use the rectangles it stores; SetLayout and GetLayout
 * translate between the index and the pane count.
 */
#include "wnd_layout_ctrl.h"

namespace {

constexpr COLORREF kGrey = RGB(127, 127, 127);
constexpr COLORREF kWhite = RGB(255, 255, 255);

}  // namespace

BEGIN_MESSAGE_MAP(CWndLayoutCtrl, CStatic)
ON_WM_PAINT()
ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

void CWndLayoutCtrl::PreSubclassWindow() {
    // A template's static gets no click without it.
    ModifyStyle(0, SS_NOTIFY);
    CStatic::PreSubclassWindow();
}

void CWndLayoutCtrl::CalcCells() {
    CRect client;
    GetClientRect(&client);
    // Two pixels go to the frame. A client width of 302 gives a step of 30, the first cell from 1
    // to 30 and the second from 31 to 60; the right edge is exclusive, so column 30 stays free
    // between them.
    const int width = (client.Width() - 2) / kCells;
    for (int i = 0; i < kCells; ++i)
        m_rcCells[i].SetRect(i * width + 1, 1, (i + 1) * width, client.Height() - 1);
}

int CWndLayoutCtrl::GetLayout() const {
    return m_nSelected >= 0 && m_nSelected < kCells ? kPanes[m_nSelected] : 4;
}

void CWndLayoutCtrl::SetLayout(int nPanes) {
    for (int i = 0; i < kCells; ++i)
        if (kPanes[i] == nPanes) m_nSelected = i;
}

void CWndLayoutCtrl::OnLButtonDown(UINT nFlags, CPoint point) {
    for (int i = 0; i < kCells; ++i) {
        if (!m_rcCells[i].PtInRect(point)) continue;
        m_nSelected = i;
        break;
    }
    // A pick can recolour several cells, so the whole control is redrawn.
    Invalidate(TRUE);
    CStatic::OnLButtonDown(nFlags, point);
}

void CWndLayoutCtrl::OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.Draw3dRect(&client, kGrey, kWhite);
    dc.SetBkMode(TRANSPARENT);
    for (int i = 0; i < kCells; ++i) {
        CRect cell = m_rcCells[i];
        if (i <= m_nSelected) {
            dc.FillSolidRect(&cell, ::GetSysColor(COLOR_3DDKSHADOW));
            dc.Draw3dRect(&cell, kWhite, kGrey);
        } else {
            dc.FillSolidRect(&cell, ::GetSysColor(COLOR_BTNFACE));
        }
        CString count;
        count.Format(L"%d", kPanes[i]);
        dc.DrawText(count, &cell, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
}
