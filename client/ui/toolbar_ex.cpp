/*
 * Puts a load meter at the right end of a tool bar and paints it over a copy of what the bar shows
 * behind it. The bar creates the meter as its child, moves it on each resize and hands it new
 * figures through SetUsage, which just invalidates it. Painting then blits the copy and draws two
 * rows on top. The copy is made again at the next paint after a move or resize, since the meter
 * has to ask the bar to paint into it.
 */
#include "toolbar_ex.h"

#include <algorithm>

#include "common/language.h"

namespace {

constexpr UINT kMeterId = 65535;
constexpr UINT kNetLabelString = 344;
constexpr int kMeterWidth = 100;
constexpr int kRowGap = 2;     // between each row and the middle
constexpr int kBarInset = 2;   // from the frame's left, top and bottom
constexpr int kRedAbove = 70;  // percent
constexpr COLORREF kFrameColour = RGB(127, 127, 127);
constexpr COLORREF kBarColour = RGB(153, 153, 185);
constexpr COLORREF kHighColour = RGB(255, 0, 0);

}  // namespace

BEGIN_MESSAGE_MAP(CSysTable, CStatic)
ON_WM_PAINT()
ON_WM_WINDOWPOSCHANGED()
END_MESSAGE_MAP()

void CSysTable::OnWindowPosChanged(WINDOWPOS* lpwndpos) {
    CStatic::OnWindowPosChanged(lpwndpos);
    // Each flag says that its part did not change, so one missing flag is enough to make the copy
    // stale. Showing or restacking the meter alone keeps it.
    if (!(lpwndpos->flags & SWP_NOMOVE) || !(lpwndpos->flags & SWP_NOSIZE)) m_bBackStale = true;
}

void CSysTable::RenewBackground(const CRect& client) {
    CWnd* parent = GetParent();
    CClientDC screen(this);
    if (!m_dcBack.GetSafeHdc()) m_dcBack.CreateCompatibleDC(&screen);
    m_dcBack.SelectObject(CBitmap::FromHandle(static_cast<HBITMAP>(0)));
    m_bmpBack.DeleteObject();
    m_bmpBack.CreateCompatibleBitmap(&screen, client.Width(), client.Height());
    m_dcBack.SelectObject(&m_bmpBack);
    // Gives the copy a defined colour wherever the parent paints nothing, or when there is no
    // parent.
    m_dcBack.FillSolidRect(&client, ::GetSysColor(COLOR_BTNFACE));
    if (parent) {
        // The parent paints itself into the copy (a paint message with a DC paints into it and
        // validates nothing); its other children are not drawn there.
        CRect at;
        GetWindowRect(&at);
        parent->ScreenToClient(&at);
        // Shifts the parent's drawing so that the meter's corner lands at 0,0: with the meter at x
        // 700, the parent's pixel 700 becomes the copy's pixel 0.
        m_dcBack.SetViewportOrg(-at.left, -at.top);
        parent->SendMessage(WM_PAINT, static_cast<WPARAM>(m_dcBack.GetSafeHdc()), 0);
        // OnPaint reads the copy from 0,0, so the shift must not remain.
        m_dcBack.SetViewportOrg(0, 0);
    }
    m_bBackStale = false;
}

void CSysTable::OnPaint() {
    // Constructed before the early return, because it validates the update region; otherwise
    // WM_PAINT would keep coming.
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    if (client.IsRectEmpty()) return;
    if (m_bBackStale || !m_dcBack.GetSafeHdc()) RenewBackground(client);
    if (!m_fontText.GetSafeHandle()) m_fontText.CreatePointFont(90, L"MS Shell Dlg");
    // Covers the previous bars and figures as well, which matters because the text is drawn
    // without a background.
    dc.BitBlt(0, 0, client.Width(), client.Height(), &m_dcBack, 0, 0, SRCCOPY);

    CFont* oldFont = dc.SelectObject(&m_fontText);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(RGB(0, 0, 0));
    // At height 40 the rows run from 0 to 18 and from 22 to 40.
    const int middle = client.Height() / 2;
    CString text;
    text.Format(L"CPU:%d%%", m_nCpu);
    DrawRow(dc, CRect(client.left, client.top, client.right, middle - kRowGap), m_nCpu, text);
    text.Format(L"%s:%d%%", static_cast<LPCWSTR>(m_strNetLabel), m_nNetwork);
    DrawRow(dc, CRect(client.left, middle + kRowGap, client.right, client.bottom), m_nNetwork, text);
    dc.SelectObject(oldFont);
}

void CSysTable::DrawRow(CDC& dc, CRect row, int percent, const CString& text) const {
    dc.Draw3dRect(&row, kFrameColour, kFrameColour);
    const int shown = std::clamp(percent, 0, 100);
    // The 4 is the inset on both sides. In a row 100 wide, 50 percent gives 96 * 50 / 100 = 48
    // pixels; 1 percent rounds down to 0, and the empty bar is skipped.
    const int length = (row.Width() - 4) * shown / 100;
    const CRect bar(row.left + kBarInset, row.top + kBarInset, row.left + kBarInset + length,
                    row.bottom - kBarInset);
    // The colour goes by the unclamped figure and changes strictly above the limit: 70 keeps the
    // normal colour, 71 turns red.
    if (!bar.IsRectEmpty()) dc.FillSolidRect(&bar, percent > kRedAbove ? kHighColour : kBarColour);
    dc.DrawText(text, &row, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

BEGIN_MESSAGE_MAP(CToolbarEx, CToolBar)
ON_WM_CREATE()
ON_WM_SIZE()
ON_NOTIFY_REFLECT(TBN_GETINFOTIPW, &CToolbarEx::OnGetInfoTip)
ON_NOTIFY_REFLECT(TBN_HOTITEMCHANGE, &CToolbarEx::OnHotItemChange)
ON_WM_CTLCOLOR_REFLECT()
ON_WM_PARENTNOTIFY_REFLECT()
END_MESSAGE_MAP()

int CToolbarEx::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    if (CToolBar::OnCreate(lpCreateStruct) == -1) return -1;
    // Created without a size; OnSize gives it its place.
    m_wndLoad.Create(L"CPU:\nNetwork:", WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, kMeterId);
    m_wndLoad.m_strNetLabel = LoadLangString(kNetLabelString);
    return 0;
}

void CToolbarEx::OnSize(UINT nType, int cx, int cy) {
    CToolBar::OnSize(nType, cx, cy);
    // The bar can get a size before its child exists, hence the check.
    if (m_wndLoad.GetSafeHwnd()) m_wndLoad.MoveWindow(cx - kMeterWidth, 0, kMeterWidth, cy, TRUE);
}

void CToolbarEx::SetUsage(int nCpu, int nNetwork) {
    // Unchanged figures cause no repaint. Figures set before the window exists are kept and appear
    // at its first paint.
    if (nCpu == m_wndLoad.m_nCpu && nNetwork == m_wndLoad.m_nNetwork) return;
    m_wndLoad.m_nCpu = nCpu;
    m_wndLoad.m_nNetwork = nNetwork;
    if (m_wndLoad.GetSafeHwnd()) m_wndLoad.Invalidate(TRUE);
}

void CToolbarEx::OnGetInfoTip(NMHDR* pNMHDR, LRESULT* pResult) {
    auto* tip = reinterpret_cast<NMTBGETINFOTIPW*>(pNMHDR);
    // The language lookup's shared buffer; the control copies it at once.
    tip->pszText = const_cast<LPWSTR>(LoadLangString(static_cast<UINT>(tip->iItem)));
    *pResult = 0;
}

// A zero result lets the hot item change; nonzero would refuse it.
void CToolbarEx::OnHotItemChange(NMHDR* /*pNMHDR*/, LRESULT* pResult) { *pResult = 0; }

HBRUSH CToolbarEx::CtlColor(CDC* /*pDC*/, UINT /*nCtlColor*/) { return 0; }

void CToolbarEx::ParentNotify(UINT /*message*/, LPARAM /*lParam*/) {}
