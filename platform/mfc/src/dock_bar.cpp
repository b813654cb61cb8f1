// CDockBar: the rows of bars docked on one side of a frame, or floating in a mini frame.
#include <algorithm>
#include <map>

#include "afx_docking.h"
#include "afx_gdi.h"
#include "bar_layout.h"

IMPLEMENT_DYNAMIC(CDockBar, CControlBar)

BEGIN_MESSAGE_MAP(CDockBar, CControlBar)
ON_MESSAGE(WM_SIZEPARENT, &CDockBar::OnSizeParent)
ON_WM_ERASEBKGND()
ON_WM_PAINT()
END_MESSAGE_MAP()

namespace {

// Rows of a dock bar start this far before its edge and overlap each other by as much, and so
// do the bars of a row.
constexpr int kOverlap = 2;

// An entry is a null row break, a control ID cast to a pointer (the place holder of a bar that
// left), or a bar. Only the last may be followed as a pointer, so the other two come back as null.
CControlBar* BarAt(const CPtrArray& bars, INT_PTR index) {
    void* entry = bars[index];
    return (entry && !IsPlaceHolder(entry)) ? static_cast<CControlBar*>(entry) : nullptr;
}

}  // namespace

// Rows lie in one flat array with a null before, between and after them: [null, A, B, null, C,
// null] is two rows. Insert starts at index 1 and CalcFixedLayout walks back to the null before a
// row, so index 0 must stay null.
CDockBar::CDockBar(BOOL bFloating) : m_bFloating(bFloating) { m_arrBars.Add(nullptr); }

BOOL CDockBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID) {
    m_dwStyle = dwStyle & CBRS_ALL;
    const DWORD windowStyle = (dwStyle & ~CBRS_ALL) | WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    return CWnd::Create(nullptr, nullptr, windowStyle, CRect(), pParentWnd, nID);
}

// Compares pointers without following them, so a control ID cast to a pointer finds a place holder
// the same way.
int CDockBar::FindBar(CControlBar* pBar, int nPosExclude) {
    for (INT_PTR i = 0; i < m_arrBars.GetSize(); ++i) {
        if (i != nPosExclude && m_arrBars[i] == pBar) return static_cast<int>(i);
    }
    return -1;
}

int CDockBar::GetDockedCount() const {
    int count = 0;
    for (INT_PTR i = 0; i < m_arrBars.GetSize(); ++i) {
        if (BarAt(m_arrBars, i)) ++count;
    }
    return count;
}

int CDockBar::GetDockedVisibleCount() const {
    int count = 0;
    for (INT_PTR i = 0; i < m_arrBars.GetSize(); ++i) {
        if (CControlBar* bar = BarAt(m_arrBars, i); bar && bar->IsVisible()) ++count;
    }
    return count;
}

void CDockBar::DockControlBar(CControlBar* pBar, LPCRECT lpRect) { Dock(pBar, lpRect, lpRect == nullptr); }

void CDockBar::ReDockControlBar(CControlBar* pBar, LPCRECT lpRect) { Dock(pBar, lpRect, true); }

void CDockBar::Dock(CControlBar* pBar, LPCRECT lpRect, bool atPlaceHolder) {
    CRect rect;
    pBar->GetWindowRect(&rect);
    if (pBar->m_pDockBar == this && (!lpRect || rect == *lpRect)) return;
    if (lpRect) rect = *lpRect;
    ScreenToClient(&rect);

    if (CDockBar* old = pBar->m_pDockBar) {
        // A bar leaving a side of the frame for a floating frame keeps its place there.
        old->RemoveControlBar(pBar, -1, (m_bFloating && !old->m_bFloating) ? 1 : 0);
    }
    // Looked up only after the bar has left its old dock bar: when that is this one, the removal
    // shifts the array's indexes.
    const auto placeHolder = reinterpret_cast<CControlBar*>(static_cast<UINT_PTR>(pBar->GetDlgCtrlID()));
    if (const int held = FindBar(placeHolder); held >= 0 && atPlaceHolder) {
        m_arrBars[held] = pBar;
    } else {
        // The place holder goes before Insert works out an index, which its removal could
        // otherwise shift.
        RemovePlaceHolder(pBar);
        m_arrBars.InsertAt(Insert(rect), pBar);
    }

    pBar->m_dwStyle = (pBar->m_dwStyle & ~(CBRS_ALIGN_ANY | CBRS_FLOATING)) | (m_dwStyle & CBRS_ALIGN_ANY) |
                      (m_bFloating ? CBRS_FLOATING : 0);
    if (m_bFloating) {
        // The floating frame's caption is the dock bar's text.
        CString text;
        pBar->GetWindowText(text);
        SetWindowText(text);
    }
    if (pBar->GetParent() != this) pBar->SetParent(this);
    pBar->m_pDockBar = this;
    // The window is moved before the layout runs because CalcFixedLayout reads each bar's current
    // left or top to decide where along the row it stays.
    if (lpRect)
        pBar->SetWindowPos(nullptr, rect.left, rect.top, rect.Width(), rect.Height(),
                           SWP_NOZORDER | SWP_NOACTIVATE);
    if (m_pDockSite) m_pDockSite->DelayRecalcLayout();
}

// Returns the index where the caller must insert the bar at once; the break a new row needs is
// already added. For a drop below A, [null, A, null] becomes [null, A, null, null] and 3 is
// returned, which gives [null, A, null, bar, null]. Rows with no visible bar have no extent and
// are passed over.
int CDockBar::Insert(const CRect& rect) {
    const bool horz = (m_dwStyle & CBRS_ORIENT_HORZ) != 0;
    // Across the dock the rectangle's middle picks the row; along it the leading edge the place.
    const int across = horz ? (rect.top + rect.bottom) / 2 : (rect.left + rect.right) / 2;
    const int lead = horz ? rect.left : rect.top;
    INT_PTR first = 1;
    while (first < m_arrBars.GetSize()) {
        INT_PTR end = first;
        int rowStart = 0, rowEnd = 0;
        bool shown = false;
        while (end < m_arrBars.GetSize() && m_arrBars[end]) {
            if (CControlBar* bar = BarAt(m_arrBars, end); bar && bar->IsVisible()) {
                const CRect barRect = px::mfc::RectInParent(bar->m_hWnd);
                const int start = horz ? barRect.top : barRect.left;
                const int stop = horz ? barRect.bottom : barRect.right;
                rowStart = shown ? std::min(rowStart, start) : start;
                rowEnd = shown ? std::max(rowEnd, stop) : stop;
                shown = true;
            }
            ++end;
        }
        if (shown && across < rowStart) {
            m_arrBars.InsertAt(first, static_cast<void*>(nullptr));
            return static_cast<int>(first);
        }
        if (shown && across < rowEnd) {
            // The bar goes after the last visible bar that starts at or before its leading edge.
            // With bars at 0 (index 1) and 100 (index 2), a lead of 60 gives index 2 and a lead of
            // 100 gives 3.
            INT_PTR at = first;
            for (INT_PTR i = first; i < end; ++i) {
                CControlBar* bar = BarAt(m_arrBars, i);
                if (!bar || !bar->IsVisible()) continue;
                const CRect barRect = px::mfc::RectInParent(bar->m_hWnd);
                if ((horz ? barRect.left : barRect.top) > lead) break;
                at = i + 1;
            }
            return static_cast<int>(at);
        }
        first = end + 1;
    }
    // A new last row.
    m_arrBars.Add(nullptr);
    return static_cast<int>(m_arrBars.GetSize() - 1);
}

// With nAddPlaceHolder 1 the bar's ID takes over its entry, with 0 the entry goes, and with -1 any
// place holder of the bar goes too. pBar may itself be a place holder, so isBar is tested before
// the pointer is followed.
BOOL CDockBar::RemoveControlBar(CControlBar* pBar, int nPosExclude, int nAddPlaceHolder) {
    const int pos = FindBar(pBar, nPosExclude);
    if (pos < 0) return FALSE;
    const bool isBar = !IsPlaceHolder(pBar);
    if (nAddPlaceHolder == 1 && isBar) {
        RemovePlaceHolder(pBar);
        // The index is searched again because RemovePlaceHolder may have dropped entries in front
        // of pos.
        m_arrBars[FindBar(pBar)] = reinterpret_cast<void*>(static_cast<UINT_PTR>(pBar->GetDlgCtrlID()));
    } else {
        m_arrBars.RemoveAt(pos);
        if (nAddPlaceHolder == -1 && isBar) RemovePlaceHolder(pBar);
        Compact();
    }
    if (isBar && pBar->m_pDockBar == this) pBar->m_pDockBar = nullptr;
    if (m_bFloating) {
        // An empty floating frame hides; it is destroyed once the messages on the way are done.
        if (GetDockedCount() == 0 && m_hWnd) {
            if (CWnd* frame = GetParent()) {
                frame->ShowWindow(SW_HIDE);
                frame->PostMessage(px::mfc::kDestroyEmptyFloatingFrame);
            }
        }
    } else if (m_pDockSite) {
        m_pDockSite->DelayRecalcLayout();
    }
    return TRUE;
}

void CDockBar::RemovePlaceHolder(CControlBar* pBar) {
    if (!pBar->m_hWnd) return;
    const auto id = reinterpret_cast<void*>(static_cast<UINT_PTR>(pBar->GetDlgCtrlID()));
    for (INT_PTR i = m_arrBars.GetSize() - 1; i >= 0; --i) {
        // A zero ID would equal a row break, so it matches nothing.
        if (m_arrBars[i] == id && id) m_arrBars.RemoveAt(i);
    }
    Compact();
}

// Merges neighbouring breaks and restores the outer two. Taking A out of [null, A, null, B, null]
// leaves two nulls in front of B, and one of them goes, so no empty row remains.
void CDockBar::Compact() {
    for (INT_PTR i = m_arrBars.GetSize() - 1; i > 0; --i) {
        if (!m_arrBars[i] && !m_arrBars[i - 1]) m_arrBars.RemoveAt(i);
    }
    if (m_arrBars.IsEmpty() || m_arrBars[0]) m_arrBars.InsertAt(0, static_cast<void*>(nullptr));
    if (m_arrBars[m_arrBars.GetSize() - 1]) m_arrBars.Add(nullptr);
}

// Works in two passes, since measuring can change the rows: the first collects sizes, the second
// places the bars. A layout query opens no deferred batch, so there is none to end.
CSize CDockBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz) {
    const bool horz = m_bFloating ? bHorz != FALSE : (m_dwStyle & CBRS_ORIENT_HORZ) != 0;
    AFX_SIZEPARENTPARAMS layout{};
    layout.hDWP = m_bLayoutQuery ? 0 : ::BeginDeferWindowPos(static_cast<int>(m_arrBars.GetSize()));

    // Every visible bar's size. The size of the array is read again at every step: a bar
    // measured may insert row breaks, and one it inserts before itself starts a new row that is
    // measured again from its first entry (the bar then negotiates that row).
    std::map<CControlBar*, CSize> sizes;
    for (INT_PTR i = 0; i < m_arrBars.GetSize(); ++i) {
        CControlBar* bar = BarAt(m_arrBars, i);
        if (!bar || !(bar->RecalcDelayShow(&layout) & WS_VISIBLE)) continue;
        sizes[bar] = (bar->m_dwStyle & CBRS_SIZE_DYNAMIC)
                         ? bar->CalcDynamicLayout(-1, horz ? LM_HORZ | LM_HORZDOCK : LM_VERTDOCK)
                         : bar->CalcFixedLayout(FALSE, horz);
        // If B at index 2 of [null, A, B, null] puts a break before itself, it is now at 3. The
        // walk back stops there, i becomes 2, and the loop's increment measures B again as the
        // first of its row.
        const INT_PTR now = FindBar(bar);
        if (now == i) continue;
        INT_PTR rowStart = now;
        while (m_arrBars[rowStart - 1]) --rowStart;
        i = rowStart - 1;
    }

    int cross = -kOverlap;
    int run = -kOverlap;
    int rowThickness = 0;
    int length = 0;
    for (INT_PTR i = 0; i < m_arrBars.GetSize(); ++i) {
        if (!m_arrBars[i]) {
            // Two rows 30 thick start at -2 and 26 and leave cross at 54, so the dock bar is 56
            // thick. A row with nothing visible has thickness 0 and takes no space.
            if (rowThickness > 0) cross += rowThickness - kOverlap;
            run = -kOverlap;
            rowThickness = 0;
            continue;
        }
        const auto measured = sizes.find(BarAt(m_arrBars, i));
        if (measured == sizes.end()) continue;
        CControlBar* bar = measured->first;
        const CSize size = measured->second;
        const CRect now = px::mfc::RectInParent(bar->m_hWnd);
        // A bar keeps its gap but never covers the one before it. After a bar 100 wide at -2, run
        // is 96: a bar at 50 is pushed to 96, while one at 150 stays.
        const int lead = std::max(run, static_cast<int>(horz ? now.left : now.top));
        const CRect place = horz ? CRect(CPoint(lead, cross), size) : CRect(CPoint(cross, lead), size);
        layout.hDWP = px::mfc::PlaceWindow(layout.hDWP, bar->m_hWnd, place);
        run = lead + (horz ? size.cx : size.cy) - kOverlap;
        length = std::max(length, lead + static_cast<int>(horz ? size.cx : size.cy));
        rowThickness = std::max(rowThickness, static_cast<int>(horz ? size.cy : size.cx));
    }
    if (layout.hDWP) ::EndDeferWindowPos(layout.hDWP);
    // The last row's far side; the first row's overlap lies outside the dock bar.
    const int thickness = cross + kOverlap;
    if (horz) return CSize(bStretch ? 32767 : length, std::max(thickness, 0));
    return CSize(std::max(thickness, 0), bStretch ? 32767 : length);
}

LRESULT CDockBar::OnSizeParent(WPARAM wParam, LPARAM lParam) {
    auto* layout = reinterpret_cast<AFX_SIZEPARENTPARAMS*>(lParam);
    m_rectLayout = layout->rect;
    // No deferred batch in the message means the parent only asks for sizes. CalcFixedLayout reads
    // the flag, which is therefore reset once the base handler returns.
    m_bLayoutQuery = !layout->hDWP;
    const LRESULT result = CControlBar::OnSizeParent(wParam, lParam);
    m_bLayoutQuery = FALSE;
    return result;
}

void CDockBar::DrawBorders(CDC*, CRect&) {}

// Reporting the background as erased keeps the system from clearing it before OnPaint draws.
BOOL CDockBar::OnEraseBkgnd(CDC*) { return TRUE; }

void CDockBar::OnPaint() {
    CPaintDC dc(this);
    DoPaint(&dc);
}
