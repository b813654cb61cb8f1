// CReBar: a control bar that is the layer's rebar control, holding bars as bands.
#include "afx_bars.h"

IMPLEMENT_DYNAMIC(CReBar, CControlBar)

BEGIN_MESSAGE_MAP(CReBar, CControlBar)
ON_WM_PAINT()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONDBLCLK()
END_MESSAGE_MAP()

BOOL CReBar::Create(CWnd* pParentWnd, DWORD dwCtrlStyle, DWORD dwStyle, UINT nID) {
    // The CBRS bits are for the framework's layout and stay in m_dwStyle; they are masked out of
    // the window style, where the same bits could mean something else. CCS_NOPARENTALIGN stops the
    // control from placing itself, and the empty rectangle waits for the layout.
    m_dwStyle = dwStyle & CBRS_ALL;
    const DWORD windowStyle = (dwStyle & ~CBRS_ALL) | dwCtrlStyle | CCS_NOPARENTALIGN | CCS_NODIVIDER;
    return CWnd::Create(REBARCLASSNAME, nullptr, windowStyle, CRect(), pParentWnd, nID);
}

BOOL CReBar::AddBar(CWnd* pBar, LPCTSTR pszText, CBitmap* pbmp, DWORD dwStyle) {
    REBARBANDINFO band;
    band.fMask = RBBIM_STYLE;
    band.fStyle = dwStyle;
    // fMask tells the control which fields to read, so the bitmap's bit is set only when there is
    // one.
    if (pbmp) {
        band.fMask |= RBBIM_BACKGROUND;
        band.hbmBack = static_cast<HBITMAP>(pbmp->m_hObject);
    }
    return AddBand(pBar, band, pszText);
}

BOOL CReBar::AddBar(CWnd* pBar, COLORREF clrFore, COLORREF clrBack, LPCTSTR pszText, DWORD dwStyle) {
    REBARBANDINFO band;
    band.fMask = RBBIM_STYLE | RBBIM_COLORS;
    band.fStyle = dwStyle;
    band.clrFore = clrFore;
    band.clrBack = clrBack;
    return AddBand(pBar, band, pszText);
}

// Completes the band that either AddBar began. A control bar reports its own unstretched
// horizontal size, another window its present size: 120 by 24 gives a minimum and starting width
// of 120 and a minimum height of 24. pBar must already have a window.
BOOL CReBar::AddBand(CWnd* pBar, REBARBANDINFO& band, LPCTSTR pszText) {
    CSize size;
    if (auto* bar = dynamic_cast<CControlBar*>(pBar)) {
        size = bar->CalcFixedLayout(FALSE, TRUE);
    } else {
        CRect rect;
        pBar->GetWindowRect(&rect);
        size = rect.Size();
    }
    CString text(pszText ? pszText : L"");
    band.fMask |= RBBIM_CHILD | RBBIM_CHILDSIZE | RBBIM_SIZE | RBBIM_ID | (pszText ? RBBIM_TEXT : 0);
    band.hwndChild = pBar->m_hWnd;
    band.cxMinChild = static_cast<UINT>(size.cx);
    band.cyMinChild = static_cast<UINT>(size.cy);
    band.cx = static_cast<UINT>(size.cx);
    band.wID = static_cast<UINT>(pBar->GetDlgCtrlID());
    // The buffer belongs to the local copy, so it must live until InsertBand returns.
    band.lpText = pszText ? text.GetBuffer() : nullptr;
    // Index -1 appends the band after the existing ones.
    const BOOL added = GetReBarCtrl().InsertBand(static_cast<UINT>(-1), &band);
    if (pszText) text.ReleaseBuffer();
    // A new band can change the rebar's height, so the frame has to lay out its bars again.
    if (added && m_pDockSite) m_pDockSite->DelayRecalcLayout();
    return added;
}

// The handle is copied in on every call, so the wrapper follows this bar's window as it is created
// or destroyed.
CReBarCtrl& CReBar::GetReBarCtrl() const {
    // A wrapper outside the handle map: it never destroys the window.
    control_.m_hWnd = m_hWnd;
    return control_;
}

// The bar's thickness comes from the control, and 32767 stands for as long as possible. With a
// thickness of 48, a stretched bar is 32767 by 48 when horizontal and 48 by 32767 when vertical.
CSize CReBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz) {
    const int height = m_hWnd ? static_cast<int>(GetReBarCtrl().GetBarHeight()) : 0;
    CRect rect;
    if (m_hWnd) GetWindowRect(&rect);
    if (bHorz) return CSize(bStretch ? 32767 : rect.Width(), height);
    return CSize(height, bStretch ? 32767 : rect.Height());
}

// Default hands the message to the control's own procedure, which draws the bands; the entry here
// keeps CControlBar's handler from taking it first. The mouse handlers below do the same for
// dragging bands.
void CReBar::OnPaint() { Default(); }

void CReBar::OnLButtonDown(UINT, CPoint) { Default(); }

void CReBar::OnLButtonDblClk(UINT, CPoint) { Default(); }
