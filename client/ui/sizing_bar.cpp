/*
 * Makes a control bar resizable by keeping a size each for horizontal docking, vertical docking
 * and floating, and by answering the framework's layout queries from them. The first sizing bar of
 * a docked row fits the lengths of the whole row through NegotiateRow, after which AlignRow puts
 * the bars in place. An edge drag runs from BeginTrack through TrackTo to EndTrack and changes the
 * stored sizes, which the next frame layout picks up. The dock side, read from the parent's id,
 * and the edge bits, rebuilt on WM_NCCALCSIZE, decide which edges can be dragged and which
 * dimension they change.
 */
#include "sizing_bar.h"

#include <algorithm>
#include <cstdlib>

namespace docking {

IMPLEMENT_DYNAMIC(SizingBar, CControlBar)

BEGIN_MESSAGE_MAP(SizingBar, CControlBar)
ON_WM_CREATE()
ON_WM_WINDOWPOSCHANGING()
ON_WM_NCCALCSIZE()
ON_WM_NCPAINT()
ON_WM_PAINT()
ON_WM_NCHITTEST()
ON_WM_NCLBUTTONDOWN()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONDBLCLK()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_WM_RBUTTONDOWN()
ON_WM_CAPTURECHANGED()
ON_WM_SETTINGCHANGE()
ON_MESSAGE(WM_SETTEXT, &SizingBar::OnSetText)
ON_WM_CLOSE()
ON_WM_SIZE()
END_MESSAGE_MAP()

namespace {

// Bits of m_dwSizingEdges, the edges that can be dragged at the moment.
constexpr DWORD kEdgeLeft = 0x01, kEdgeRight = 0x02, kEdgeTop = 0x04, kEdgeBottom = 0x08;

// The dock bar's array also holds nulls, which separate rows, and placeholders, which are ids in
// place of pointers. Both come back as null, so a caller can dereference any other result.
CControlBar* BarAt(CDockBar* dockBar, int index) {
    void* entry = dockBar->m_arrBars[index];
    return (entry && !IsPlaceHolder(entry)) ? static_cast<CControlBar*>(entry) : nullptr;
}

bool IsSide(UINT dockBarId) {
    return dockBarId == AFX_IDW_DOCKBAR_TOP || dockBarId == AFX_IDW_DOCKBAR_LEFT ||
           dockBarId == AFX_IDW_DOCKBAR_RIGHT || dockBarId == AFX_IDW_DOCKBAR_BOTTOM;
}

// True for the upright edges, which move in x.
bool AlongX(UINT hit) { return hit == HTLEFT || hit == HTRIGHT; }

// The window rectangle of `wnd` in the client coordinates of `parent`.
CRect RectIn(CWnd* wnd, CWnd* parent) {
    CRect rect;
    wnd->GetWindowRect(&rect);
    parent->ScreenToClient(&rect);
    return rect;
}

}  // namespace

// Works in two steps: it adds up the least length the row needs and cuts the row where that
// exceeds `total`, then hands the remaining difference to the sizing bars. Neighbours overlap by 2
// pixels, so minimums of 100 and 120 need 2 + 98 + 118 = 218.
RowVerdict NegotiateRow(std::vector<RowMember>& row, int self, int total, int sizingLengthOverlap) {
    RowVerdict verdict;
    int minLength = 2, actual = 0, widest = 0, available = total;
    int end = static_cast<int>(row.size());
    for (int i = 0; i < end; ++i) {
        const RowMember& member = row[i];
        const int length = member.sizing ? member.minLength : member.length;
        minLength += length - 2;
        // The place of the overflow decides who gives way. A bar before self gets the break behind
        // it and the fitting is given up; self drops to its minimum and stays; a bar after self is
        // cut off, and the fitting goes on with the bars before it.
        if (minLength > total) {
            if (i < self) return RowVerdict{false, RowVerdict::kAfter, i};
            if (i == self) {
                row[self].length = row[self].minLength;
                return verdict;
            }
            verdict.rowBreak = RowVerdict::kBefore;
            verdict.member = i;
            end = i;
            break;
        }
        if (member.sizing) {
            actual += member.length - sizingLengthOverlap;
            widest = std::max(widest, member.thickness);
        } else {
            available -= length - 2;
        }
    }

    std::vector<RowMember*> sizing;
    for (int i = 0; i < end; ++i)
        if (row[i].sizing) sizing.push_back(&row[i]);
    // Take a total of 500, an overlap of 0, a fixed bar of 102 and sizing bars of 150 and 200:
    // available is 400, actual 350, and the 50 left over become 25 for each sizing bar when none
    // is held.
    int delta = available - actual;
    // A lone bar takes the difference in one go and ends at available plus the overlap. The
    // minimum check above has already made sure that its least length fits into available.
    if (sizing.size() == 1) {
        if (delta != 0) {
            sizing.front()->hold = false;
            sizing.front()->length += delta;
        }
        return verdict;
    }
    // The bars of a row share one thickness, so the thickest sets it.
    for (RowMember* bar : sizing) bar->thickness = widest;
    // One pixel at a time in row order; a bar just shown keeps its length for one pass. When no
    // bar can move any more (all at their minimum, no hold left) the row is left too long.
    while (delta != 0) {
        bool moved = false;
        for (RowMember* bar : sizing) {
            if (delta == 0) break;
            if ((delta < 0 && bar->length <= bar->minLength) || bar->hold) continue;
            const int step = delta > 0 ? 1 : -1;
            bar->length += step;
            delta -= step;
            moved = true;
        }
        // Holds stay in force while other bars can still move. They are dropped once those are
        // stuck or the difference is used up; a pass that moved nothing and found no hold would
        // repeat forever, so it ends the loop.
        if (moved && delta != 0) continue;
        const bool held =
            std::any_of(sizing.begin(), sizing.end(), [](const RowMember* bar) { return bar->hold; });
        for (RowMember* bar : sizing) bar->hold = false;
        if (!moved && !held) break;
    }
    return verdict;
}

SizingBar::SizingBar(const SizingVariant& variant) : variant_(variant) {}

BOOL SizingBar::Create(LPCTSTR lpszWindowName, CWnd* pParentWnd, UINT nID, DWORD dwStyle) {
    // The CBRS_ bits describe the bar to the framework and are taken out of the window style,
    // where the same bits would mean something else. The window starts with an empty rectangle and
    // gets its size from the layout.
    m_dwStyle = dwStyle & CBRS_ALL;
    LPCTSTR className =
        AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(0, IDC_ARROW), ::GetSysColorBrush(COLOR_BTNFACE));
    const DWORD windowStyle = (dwStyle & ~CBRS_ALL) | WS_CLIPCHILDREN;
    return CWnd::Create(className, lpszWindowName, windowStyle, CRect(), pParentWnd, nID);
}

BOOL SizingBar::Create(LPCTSTR lpszWindowName, CWnd* pParentWnd, CSize sizeDefault, BOOL, UINT nID,
                       DWORD dwStyle) {
    // One default seeds the three sizes; LoadState can replace them afterwards.
    m_sizeHorz = m_sizeVert = m_sizeFloat = sizeDefault;
    return Create(lpszWindowName, pParentWnd, nID, dwStyle);
}

// Needs the window, because its control id is part of the section name: profile "Main" and id 200
// give "Main-SCBar-200". The minimums must be set before the call, since a value below them is
// raised. A missing key keeps the present size, subject to the same minimum.
void SizingBar::LoadState(LPCTSTR lpszProfileName) {
    CWinApp* app = AfxGetApp();
    if (!app) return;
    CString section;
    section.Format(L"%s-SCBar-%d", lpszProfileName, GetDlgCtrlID());
    const auto read = [&](LPCTSTR key, LONG& value, LONG minimum) {
        value = std::max(static_cast<LONG>(app->GetProfileInt(section, key, value)), minimum);
    };
    read(L"sizeHorzCX", m_sizeHorz.cx, m_sizeHorzMin.cx);
    read(L"sizeHorzCY", m_sizeHorz.cy, m_sizeHorzMin.cy);
    read(L"sizeVertCX", m_sizeVert.cx, m_sizeVertMin.cx);
    read(L"sizeVertCY", m_sizeVert.cy, m_sizeVertMin.cy);
    read(L"sizeFloatCX", m_sizeFloat.cx, m_sizeFloatMin.cx);
    read(L"sizeFloatCY", m_sizeFloat.cy, m_sizeFloatMin.cy);
}

// Uses the section and key names LoadState reads, so a bar finds its sizes again as long as its
// control id and the profile name stay the same.
void SizingBar::SaveState(LPCTSTR lpszProfileName) {
    CWinApp* app = AfxGetApp();
    if (!app) return;
    CString section;
    section.Format(L"%s-SCBar-%d", lpszProfileName, GetDlgCtrlID());
    app->WriteProfileInt(section, L"sizeHorzCX", m_sizeHorz.cx);
    app->WriteProfileInt(section, L"sizeHorzCY", m_sizeHorz.cy);
    app->WriteProfileInt(section, L"sizeVertCX", m_sizeVert.cx);
    app->WriteProfileInt(section, L"sizeVertCY", m_sizeVert.cy);
    app->WriteProfileInt(section, L"sizeFloatCX", m_sizeFloat.cx);
    app->WriteProfileInt(section, L"sizeFloatCY", m_sizeFloat.cy);
}

bool SizingBar::DockedAtSide() const { return IsSide(m_nDockSide); }

bool SizingBar::DockedHorz() const {
    return m_nDockSide == AFX_IDW_DOCKBAR_TOP || m_nDockSide == AFX_IDW_DOCKBAR_BOTTOM;
}

// With a shared flag, a drag on one bar counts as under way for the others that use the flag, and
// they refuse to start their own.
bool SizingBar::DragUnderWay() const {
    return variant_.sharedTracking ? *variant_.sharedTracking != FALSE : m_bTracking != FALSE;
}

void SizingBar::SetTracking(bool on) {
    // Set with or without a shared flag: the mouse handlers have to know whether it is this bar
    // that is being dragged.
    m_bTracking = on;
    if (variant_.sharedTracking) *variant_.sharedTracking = on;
}

// FALSE, also when the variant ignores the system setting, means that a drag shows an inverted
// tracker instead of laying out the frame as it goes.
BOOL SizingBar::ReadDragFullWindows() const {
    BOOL full = FALSE;
    if (variant_.followDragFullWindows) ::SystemParametersInfo(SPI_GETDRAGFULLWINDOWS, 0, &full, 0);
    return full;
}

// Tells a drag across the row from one along it. A bar docked at the top or bottom is as thick as
// it is high, so its top and bottom edges change the thickness; at the left or right it is the
// upright edges.
bool SizingBar::ThicknessDrag() const { return DockedHorz() ? !AlongX(m_nTrackHit) : AlongX(m_nTrackHit); }

// ---- rows -------------------------------------------------------------------------------------

void SizingBar::GetRowRange(int& nFirst, int& nLast, int& nThis) const {
    // A row is the run of non-null entries around this bar. With the entries null, A, B, null and
    // this bar being B, the results are 1, 2 and 2. They stay -1 when the bar is in no dock bar or
    // is not found there.
    nFirst = nLast = nThis = -1;
    if (!m_pDockBar) return;
    const CPtrArray& bars = m_pDockBar->m_arrBars;
    nThis = m_pDockBar->FindBar(const_cast<SizingBar*>(this));
    if (nThis < 0) return;
    nFirst = nThis;
    while (nFirst > 0 && bars[nFirst - 1]) --nFirst;
    nLast = nThis;
    while (nLast + 1 < bars.GetSize() && bars[nLast + 1]) ++nLast;
}

// Lists the visible sizing bars of the row in order. nThis is an index into that list, not into
// the dock bar's array, and is -1 when this bar is hidden or undocked.
void SizingBar::CollectRowBars(std::vector<SizingBar*>& bars, int& nThis) const {
    bars.clear();
    nThis = -1;
    int first, last, self;
    GetRowRange(first, last, self);
    for (int i = first; self >= 0 && i <= last; ++i) {
        CControlBar* bar = BarAt(m_pDockBar, i);
        if (!bar || !bar->IsVisible() || !bar->IsKindOf(RUNTIME_CLASS(SizingBar))) continue;
        if (bar == this) nThis = static_cast<int>(bars.size());
        bars.push_back(static_cast<SizingBar*>(bar));
    }
}

// Copies the row into plain records, has NegotiateRow fit them and writes the result back to the
// bars. The return value tells the caller whether to go on and align the row.
BOOL SizingBar::NegotiateRowLength(int nLengthTotal, BOOL bHorz) {
    int first, last, self;
    GetRowRange(first, last, self);
    if (self < 0) return FALSE;
    std::vector<RowMember> row;
    // Hidden bars and placeholders are skipped, so a member's index differs from its place in the
    // dock bar's array; this list leads back to it.
    std::vector<int> entries;
    std::vector<SizingBar*> sizing;  // null for other bars
    int selfMember = -1;
    for (int i = first; i <= last; ++i) {
        CControlBar* bar = BarAt(m_pDockBar, i);
        if (!bar || !bar->IsVisible()) continue;
        RowMember member;
        auto* sizingBar = bar->IsKindOf(RUNTIME_CLASS(SizingBar)) ? static_cast<SizingBar*>(bar) : nullptr;
        if (sizingBar) {
            // A sizing bar enters with its stored size, which its window may not have yet. Other
            // bars have no such size and are measured on screen.
            const CSize size = bHorz ? sizingBar->m_sizeHorz : sizingBar->m_sizeVert;
            const CSize minimum = bHorz ? sizingBar->m_sizeHorzMin : sizingBar->m_sizeVertMin;
            member = {true, bHorz ? size.cx : size.cy, bHorz ? minimum.cx : minimum.cy,
                      bHorz ? size.cy : size.cx, sizingBar->m_bHoldLength != FALSE};
        } else {
            CRect rect;
            bar->GetWindowRect(&rect);
            member.length = bHorz ? rect.Width() : rect.Height();
        }
        if (bar == this) selfMember = static_cast<int>(row.size());
        row.push_back(member);
        entries.push_back(i);
        sizing.push_back(sizingBar);
    }
    if (selfMember < 0) return FALSE;

    const RowVerdict verdict = NegotiateRow(row, selfMember, nLengthTotal, variant_.sizingLengthOverlap);
    for (size_t i = 0; i < row.size(); ++i) {
        SizingBar* bar = sizing[i];
        if (!bar) continue;
        CSize& size = bHorz ? bar->m_sizeHorz : bar->m_sizeVert;
        (bHorz ? size.cx : size.cy) = row[i].length;
        (bHorz ? size.cy : size.cx) = row[i].thickness;
        bar->m_bHoldLength = row[i].hold;
    }
    if (verdict.rowBreak != RowVerdict::kNone) {
        // For a member at array index 4, kAfter inserts the null at 5, behind it, and kBefore
        // inserts it at 4, which pushes the bar into the next row.
        const int at = entries[verdict.member] + (verdict.rowBreak == RowVerdict::kAfter ? 1 : 0);
        m_pDockBar->m_arrBars.InsertAt(at, static_cast<void*>(nullptr));
    }
    return verdict.proceed;
}

// Puts the visible bars end to end with 2 pixels of overlap: in a horizontal row starting at 0,
// lengths of 100 and 80 are placed at 0 and 98. Called after the negotiation, since it lays the
// bars out by the stored sizes.
void SizingBar::AlignRow() {
    int first, last, self;
    GetRowRange(first, last, self);
    if (self < 0) return;
    const bool horz = DockedHorz();
    int pos = horz ? variant_.horzRowStart : 0;
    bool outOfPlace = false;
    for (int i = first; i <= last; ++i) {
        CControlBar* bar = BarAt(m_pDockBar, i);
        if (!bar || !bar->IsVisible()) continue;
        CRect rect = RectIn(bar, m_pDockBar);
        if (bar->IsKindOf(RUNTIME_CLASS(SizingBar))) {
            auto* sizingBar = static_cast<SizingBar*>(bar);
            const CSize size = horz ? sizingBar->m_sizeHorz : sizingBar->m_sizeVert;
            rect.right = rect.left + size.cx;
            rect.bottom = rect.top + size.cy;
        }
        // Vertical rows start 2 px before the dock bar, as the dock bar's own rows do.
        const int place = horz ? pos : pos - 2;
        if ((horz ? rect.left : rect.top) != place) {
            if (horz) {
                rect.OffsetRect(place - rect.left, m_nDockSide == AFX_IDW_DOCKBAR_TOP ? -2 : 0);
            } else {
                rect.OffsetRect(0, place - rect.top);
            }
            // outOfPlace is set even when the move is held back during a drag, so the frame is
            // still asked for a layout.
            if (!DragUnderWay() || variant_.alignWhileTracking) bar->MoveWindow(&rect, TRUE);
            outOfPlace = true;
        }
        pos += (horz ? rect.Width() : rect.Height()) - 2;
    }
    if (outOfPlace && m_pDockSite) m_pDockSite->DelayRecalcLayout();
}

// ---- layout -------------------------------------------------------------------------------------

CSize SizingBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz) {
    // A stretched bar asks for 32767 along the row, the framework's value for unlimited length,
    // and keeps its own thickness.
    if (bStretch) return bHorz ? CSize(32767, m_sizeHorz.cy) : CSize(m_sizeVert.cx, 32767);

    std::vector<SizingBar*> row;
    int self = -1;
    CollectRowBars(row, self);
    if (m_pDockBar) {
        // Bars of the row shown or hidden with delay take their state now, so the row is
        // negotiated with the bars that will show.
        AFX_SIZEPARENTPARAMS layout{};
        // During a query no defer handle is opened, so that asking for a size does not show or
        // hide windows.
        layout.hDWP = m_pDockBar->m_bLayoutQuery ? 0 : ::BeginDeferWindowPos(static_cast<int>(row.size()));
        for (SizingBar* bar : row)
            if (bar->m_nStateFlags & (delayHide | delayShow)) bar->RecalcDelayShow(&layout);
        // The handle is read back from the structure because DeferWindowPos can return a different
        // one.
        if (layout.hDWP) ::EndDeferWindowPos(layout.hDWP);
    }

    CRect available = m_pDockBar ? m_pDockBar->m_rectLayout : CRect();
    if (available.IsRectEmpty() && m_pDockSite) m_pDockSite->GetClientRect(&available);
    // A layout rectangle of 800 x 600 gives a horizontal row 802 pixels and a vertical one 598.
    const int rowLength = bHorz ? available.Width() + 2 : available.Height() - 2;
    // The row's first sizing bar negotiates on behalf of the others, which then find their sizes
    // ready. The due flag keeps repeated calls within one layout from negotiating again.
    if (IsVisible() && DockedAtSide() && m_bRowLayoutDue && self == 0 && NegotiateRowLength(rowLength, bHorz))
        AlignRow();
    m_bRowLayoutDue = FALSE;

    const CSize size = bHorz ? m_sizeHorz : m_sizeVert;
    const CSize minimum = bHorz ? m_sizeHorzMin : m_sizeVertMin;
    // The stored size may lie below the minimum; the answer does not.
    return CSize(std::max(size.cx, minimum.cx), std::max(size.cy, minimum.cy));
}

// Docked queries go on to the base class, which answers through CalcFixedLayout. Queries for the
// last used or committed floating size return it unchanged. What remains is a resize of the
// floating frame, which updates m_sizeFloat.
CSize SizingBar::CalcDynamicLayout(int nLength, DWORD dwMode) {
    if (dwMode & (LM_HORZDOCK | LM_VERTDOCK)) {
        // Asked by the dock bar that holds it, which a bar docked elsewhere may not have moved
        // yet.
        if (m_pDockBar && nLength == -1) m_nDockSide = static_cast<UINT>(m_pDockBar->GetDlgCtrlID());
        // Must be set before the base class call, because CalcFixedLayout reads and clears it.
        if (nLength == -1) m_bRowLayoutDue = TRUE;
        return CControlBar::CalcDynamicLayout(nLength, dwMode);
    }
    if (dwMode & (LM_MRUWIDTH | LM_COMMIT)) return m_sizeFloat;

    const int hit = m_pDockContext ? m_pDockContext->m_nHitTest : 0;
    CFrameWnd* frame = GetParentFrame();
    if (frame && (hit == HTTOPLEFT || hit == HTTOPRIGHT || hit == HTBOTTOMLEFT || hit == HTBOTTOMRIGHT)) {
        // A corner of the floating frame: the size follows the cursor.
        CRect frameRect, barRect;
        frame->GetWindowRect(&frameRect);
        GetWindowRect(&barRect);
        CPoint cursor;
        ::GetCursorPos(&cursor);
        if (hit == HTTOPLEFT || hit == HTBOTTOMLEFT) {
            // With the frame's left at 100, a bar 200 wide and the cursor at 80, the width becomes
            // 100 + 200 - 80 = 220.
            m_sizeFloat.cx = frameRect.left + barRect.Width() - cursor.x;
            // Keeps the dragged outline from shrinking past the bar's minimum: in the same example
            // a minimum of 150 stops its left side at 150.
            m_pDockContext->m_rectFrameDragHorz.left =
                std::min(m_pDockContext->m_rectFrameDragHorz.left,
                         frameRect.left + barRect.Width() - m_sizeFloatMin.cx);
        } else {
            m_sizeFloat.cx = barRect.Width() + cursor.x - frameRect.right;
        }
        if (hit == HTTOPLEFT || hit == HTTOPRIGHT) {
            m_sizeFloat.cy = frameRect.top + barRect.Height() - cursor.y;
            m_pDockContext->m_rectFrameDragHorz.top =
                std::min(m_pDockContext->m_rectFrameDragHorz.top,
                         frameRect.top + barRect.Height() - m_sizeFloatMin.cy);
        } else {
            m_sizeFloat.cy = barRect.Height() + cursor.y - frameRect.bottom;
        }
    } else {
        (dwMode & LM_LENGTHY ? m_sizeFloat.cy : m_sizeFloat.cx) = nLength;
    }
    m_sizeFloat.cx = std::max(m_sizeFloat.cx, m_sizeFloatMin.cx);
    m_sizeFloat.cy = std::max(m_sizeFloat.cy, m_sizeFloatMin.cy);
    return m_sizeFloat;
}

// ---- edges ------------------------------------------------------------------------------------

BOOL SizingBar::GetSizingEdgeRect(const CRect& rcBar, UINT nHitTest, CRect& rcEdge) const {
    // InvertTracker passes one rectangle as both arguments; that works because rcBar is not read
    // again after this copy.
    rcEdge = rcBar;
    const bool horz = DockedHorz();
    switch (nHitTest) {
        case HTLEFT:
            if (!(m_dwSizingEdges & kEdgeLeft)) return FALSE;
            rcEdge.right = rcEdge.left + m_nEdgeWidth;
            break;
        case HTRIGHT:
            if (!(m_dwSizingEdges & kEdgeRight)) return FALSE;
            rcEdge.left = rcEdge.right - m_nEdgeWidth;
            break;
        case HTTOP:
            if (!(m_dwSizingEdges & kEdgeTop)) return FALSE;
            rcEdge.bottom = rcEdge.top + m_nEdgeWidth;
            break;
        case HTBOTTOM:
            if (!(m_dwSizingEdges & kEdgeBottom)) return FALSE;
            rcEdge.top = rcEdge.bottom - m_nEdgeWidth;
            break;
        // A corner or another code has no strip of its own and gets the whole bar.
        default: return TRUE;
    }
    // An edge across the row stops short of the edges along it, so the corners belong to them.
    if (horz && AlongX(nHitTest)) rcEdge.DeflateRect(0, m_nEdgeWidth);
    if (!horz && !AlongX(nHitTest)) rcEdge.DeflateRect(m_nEdgeWidth, 0);
    return TRUE;
}

void SizingBar::CalcClientRect(CRect& rc, UINT nDockSide) {
    // A docked bar gives up 2 pixels on the left and 3 on the other sides, so a window of 200 x
    // 100 keeps a client of 195 x 94.
    rc.DeflateRect(0, 3, 1, 1);
    if (IsSide(nDockSide)) rc.DeflateRect(2, 0, 2, 2);
    // The edge facing the frame's middle can be dragged. Its bit is added to those OnNcCalcSize
    // has set for the neighbours in the row, so they must not be overwritten.
    switch (nDockSide) {
        case AFX_IDW_DOCKBAR_TOP: m_dwSizingEdges |= kEdgeBottom; break;
        case AFX_IDW_DOCKBAR_LEFT: m_dwSizingEdges |= kEdgeRight; break;
        case AFX_IDW_DOCKBAR_RIGHT: m_dwSizingEdges |= kEdgeLeft; break;
        case AFX_IDW_DOCKBAR_BOTTOM: m_dwSizingEdges |= kEdgeTop; break;
        default: break;
    }
}

// Draws nothing here; OnNcPaint calls it once the borders and the background are done.
void SizingBar::PaintGripper(CDC*, const CRect&) {}

// ---- edge drag ----------------------------------------------------------------------------------

void SizingBar::BeginTrack(UINT nHitTest, CPoint point) {
    // The frame does not pass WM_SETTINGCHANGE on to its bars: a change applies at the next drag.
    if (variant_.followDragFullWindows) m_bDragFullWindows = ReadDragFullWindows();
    SetCapture();
    // The tracker is drawn by inverting pixels, so outstanding paints are finished first; one
    // arriving later would leave traces of it.
    if (!m_bDragFullWindows) RedrawWindow(nullptr, nullptr, RDW_ALLCHILDREN | RDW_UPDATENOW);
    // Has to be set before ThicknessDrag and InvertTracker are called, as both read it.
    m_nTrackHit = nHitTest;
    SetTracking(true);
    const bool alongX = AlongX(nHitTest);
    CRect window, edge;
    GetWindowRect(&window);
    GetSizingEdgeRect(window, nHitTest, edge);
    m_nTrackPos = alongX ? point.x : point.y;
    // Remembers how far from the edge's centre it was gripped, so the tracker does not jump: an
    // edge centred at 300 and pressed at 302 gives 2.
    m_nTrackGrab = m_nTrackPos - (alongX ? edge.CenterPoint().x : edge.CenterPoint().y);
    m_nTrackMin = m_nTrackMax = m_nTrackPos;

    std::vector<SizingBar*> row;
    int self;
    CollectRowBars(row, self);
    const bool horz = DockedHorz();
    const bool leadingEdge = nHitTest == HTLEFT || nHitTest == HTTOP;
    if (ThicknessDrag()) {
        // The row changes its thickness as one, so the largest minimum in it sets the limit.
        int rowMin = 0;
        for (SizingBar* bar : row)
            rowMin = std::max(rowMin, static_cast<int>(horz ? bar->m_sizeHorzMin.cy : bar->m_sizeVertMin.cx));
        const int thickness = horz ? m_sizeHorz.cy : m_sizeVert.cx;
        CRect view;
        // With reposQuery nothing is moved; the call reports the room left for the view, which is
        // what the row can grow into.
        if (m_pDockSite)
            m_pDockSite->RepositionBars(0, 0xFFFF, AFX_IDW_PANE_FIRST, reposQuery, &view, nullptr, TRUE);
        const int toShrink = std::max(thickness - rowMin, 0);
        const int toGrow = std::max((horz ? view.Height() : view.Width()) - 2, 0);
        // A leading edge grows the bar towards smaller coordinates. A bar docked right, 200 thick
        // with a minimum of 60, pressed at x 700 beside a view 402 wide, can be dragged from 700 -
        // 400 = 300 to 700 + 140 = 840.
        m_nTrackMin -= leadingEdge ? toGrow : toShrink;
        m_nTrackMax += leadingEdge ? toShrink : toGrow;
    } else {
        // Index of the first bar behind the dragged edge: for the bar at 1 it is 1 at its left
        // edge and 2 at its right. Bars before it limit the way back by what they can still give
        // up, the others the way forward.
        const int boundary = self + (leadingEdge ? 0 : 1);
        for (int i = 0; i < static_cast<int>(row.size()); ++i) {
            const SizingBar* bar = row[i];
            const int spare = std::max(static_cast<int>(horz ? bar->m_sizeHorz.cx - bar->m_sizeHorzMin.cx
                                                             : bar->m_sizeVert.cy - bar->m_sizeVertMin.cy),
                                       0);
            (i < boundary ? m_nTrackMin : m_nTrackMax) += i < boundary ? -spare : spare;
        }
    }
    InvertTracker();
}

void SizingBar::TrackTo(CPoint point) {
    const int at =
        std::clamp(static_cast<int>(AlongX(m_nTrackHit) ? point.x : point.y), m_nTrackMin, m_nTrackMax);
    if (at == m_nTrackPos) return;
    const int delta = at - m_nTrackPos;
    // Erases the tracker at its old place, so it must come before m_nTrackPos changes; the second
    // call draws it at the new one.
    InvertTracker();
    m_nTrackPos = at;
    if (ThicknessDrag()) {
        const bool horz = DockedHorz();
        const bool leadingEdge = m_nTrackHit == HTLEFT || m_nTrackHit == HTTOP;
        // Dragging a leading edge by -30 takes a thickness of 200 to 230.
        const int thickness = (horz ? m_sizeHorz.cy : m_sizeVert.cx) + (leadingEdge ? -delta : delta);
        std::vector<SizingBar*> row;
        int self;
        CollectRowBars(row, self);
        for (SizingBar* bar : row) (horz ? bar->m_sizeHorz.cy : bar->m_sizeVert.cx) = thickness;
    } else {
        TrackLength(delta);
    }
    InvertTracker();
    // Without full-window dragging the new sizes wait for the layout that EndTrack requests.
    if (m_bDragFullWindows && m_pDockSite) m_pDockSite->RecalcLayout();
}

// A length drag moves the boundary between two bars of the row: the bar the edge moves away
// from grows, and the bars on the other side give the length back, nearest first, each down
// to its minimum.
void SizingBar::TrackLength(int delta) {
    std::vector<SizingBar*> row;
    int self;
    CollectRowBars(row, self);
    const bool horz = DockedHorz();
    const int boundary = self + ((m_nTrackHit == HTLEFT || m_nTrackHit == HTTOP) ? 0 : 1);
    const int grower = delta > 0 ? boundary - 1 : boundary;
    const int count = static_cast<int>(row.size());
    // The row's outer edges have no bar on one side that could take the length.
    if (grower < 0 || grower >= count) return;
    const auto length = [horz](SizingBar* bar) -> LONG& {
        return horz ? bar->m_sizeHorz.cx : bar->m_sizeVert.cy;
    };
    const auto minimum = [horz](SizingBar* bar) {
        return horz ? bar->m_sizeHorzMin.cx : bar->m_sizeVertMin.cy;
    };
    // Say A is 100 long, B 120 and C 150, the last two with a minimum of 100. Moving the edge
    // between A and B by 50 takes 20 from B and 30 from C, and A becomes 150.
    int wanted = std::abs(delta);
    for (int i = delta > 0 ? boundary : boundary - 1;
         wanted > 0 && i >= 0 && i<count; i += delta> 0 ? 1 : -1) {
        const int give = std::min<int>(wanted, std::max<int>(length(row[i]) - minimum(row[i]), 0));
        length(row[i]) -= give;
        wanted -= give;
    }
    // Grows by what was really given up, so the row's total length stays the same.
    length(row[grower]) += std::abs(delta) - wanted;
}

// Inverting the same pixels twice restores them, so calls come in pairs, one to draw and one to
// erase, and what the rectangle depends on must not change in between.
void SizingBar::InvertTracker() {
    if (m_bDragFullWindows || !m_pDockSite) return;
    CRect tracker;
    GetWindowRect(&tracker);
    GetSizingEdgeRect(tracker, m_nTrackHit, tracker);
    const bool alongX = AlongX(m_nTrackHit);
    // A thickness drag moves the whole row, so the tracker spans the dock bar instead of this bar
    // alone.
    if (ThicknessDrag() && m_pDockBar) {
        CRect dock;
        m_pDockBar->GetWindowRect(&dock);
        if (alongX) {
            tracker.top = dock.top + 1;
            tracker.bottom = dock.bottom - 1;
        } else {
            tracker.left = dock.left + 1;
            tracker.right = dock.right - 1;
        }
    }
    const int centre = m_nTrackPos - m_nTrackGrab;
    if (alongX)
        tracker.OffsetRect(centre - tracker.CenterPoint().x, 0);
    else
        tracker.OffsetRect(0, centre - tracker.CenterPoint().y);
    CRect frame;
    m_pDockSite->GetWindowRect(&frame);
    // A window DC has its origin at the frame's top left corner, not at the screen's.
    tracker.OffsetRect(-frame.TopLeft());

    CDC* dc = m_pDockSite->GetDCEx(nullptr, DCX_WINDOW | DCX_CACHE | DCX_LOCKWINDOWUPDATE);
    if (!dc) return;
    // The halftone brush belongs to the framework and is shared; it is just selected out again,
    // not deleted.
    CBrush* previous = dc->SelectObject(CDC::GetHalftoneBrush());
    dc->PatBlt(tracker.left, tracker.top, tracker.Width(), tracker.Height(), PATINVERT);
    dc->SelectObject(previous);
    m_pDockSite->ReleaseDC(dc);
}

void SizingBar::EndTrack() {
    // Erases the tracker while its position is still the one it was drawn at.
    InvertTracker();
    // Cleared before the capture is released: the release sends WM_CAPTURECHANGED, and
    // OnCaptureChanged would otherwise end the drag a second time and invert the tracker again.
    SetTracking(false);
    // The capture may have gone to another window, which keeps it.
    if (::GetCapture() == m_hWnd) ::ReleaseCapture();
    // This layout applies the sizes the drag has stored.
    if (m_pDockSite) m_pDockSite->DelayRecalcLayout();
}

// ---- messages -----------------------------------------------------------------------------------

int SizingBar::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    if (CControlBar::OnCreate(lpCreateStruct) == -1) return -1;
    m_bDragFullWindows = ReadDragFullWindows();
    return 0;
}

void SizingBar::OnWindowPosChanging(WINDOWPOS* lpwndpos) {
    // Forces a WM_NCCALCSIZE even when the size stays the same, because a new dock side or a new
    // neighbour changes the borders and the draggable edges.
    lpwndpos->flags |= SWP_FRAMECHANGED;
    CControlBar::OnWindowPosChanging(lpwndpos);
    CWnd* parent = GetParent();
    m_nDockSide = parent ? static_cast<UINT>(parent->GetDlgCtrlID()) : 0;
    // A bar being shown in a docked row asks to keep its length, so NegotiateRow turns to the
    // others first.
    if (DockedAtSide() && (lpwndpos->flags & SWP_SHOWWINDOW)) m_bHoldLength = TRUE;
}

void SizingBar::OnNcCalcSize(BOOL, NCCALCSIZE_PARAMS* lpncsp) {
    if (m_nDockSide == AFX_IDW_DOCKBAR_FLOAT) {
        // Diagonal resizing of the floating frame.
        CFrameWnd* frame = GetParentFrame();
        if (frame && frame->IsKindOf(RUNTIME_CLASS(CMiniFrameWnd)) && (frame->GetStyle() & MFS_4THICKFRAME)) {
            frame->ModifyStyle(MFS_4THICKFRAME, 0);
            GetParent()->ModifyStyle(0, WS_CLIPCHILDREN);
        }
    }
    // Rebuilt from nothing, as the row may have changed. The middle bar of a top row gets its left
    // and right edges here and the bottom one from CalcClientRect.
    m_dwSizingEdges = 0;
    if (DockedAtSide() && m_pDockBar) {
        std::vector<SizingBar*> row;
        int self;
        CollectRowBars(row, self);
        const bool horz = DockedHorz();
        if (self > 0) m_dwSizingEdges |= horz ? kEdgeLeft : kEdgeTop;
        if (self >= 0 && self < static_cast<int>(row.size()) - 1)
            m_dwSizingEdges |= horz ? kEdgeRight : kEdgeBottom;
    }
    CRect rc(lpncsp->rgrc[0]);
    CalcClientRect(rc, m_nDockSide);
    lpncsp->rgrc[0] = rc;
}

// Both rectangles come out relative to the bar's top left corner, the coordinates a window DC
// draws in.
void SizingBar::GetNcRects(CRect& window, CRect& client) const {
    GetWindowRect(&window);
    GetClientRect(&client);
    ClientToScreen(&client);
    client.OffsetRect(-window.TopLeft());
    window.OffsetRect(-window.TopLeft());
}

void SizingBar::OnNcPaint() {
    CWindowDC dc(this);
    CRect window, client;
    GetNcRects(window, client);

    // The frame is composed in memory and copied in one step, which avoids flicker.
    CDC memory;
    memory.CreateCompatibleDC(&dc);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(&dc, window.Width(), window.Height());
    CBitmap* previous = memory.SelectObject(&bitmap);
    CRect face = window;
    // Draws the borders and shrinks the rectangle to what they leave, which is then filled.
    DrawBorders(&memory, face);
    const auto brush = static_cast<HBRUSH>(::GetClassLongPtr(m_hWnd, GCLP_HBRBACKGROUND));
    memory.FillRect(&face, CBrush::FromHandle(brush ? brush : ::GetSysColorBrush(COLOR_BTNFACE)));
    CRect gripper = client;
    gripper.InflateRect(1, 0);
    PaintGripper(&memory, gripper);

    // The bitmap covers the client area too; without this the copy would paint over the bar's
    // contents.
    dc.ExcludeClipRect(&client);
    dc.BitBlt(0, 0, window.Width(), window.Height(), &memory, 0, 0, SRCCOPY);
    memory.SelectObject(previous);
}

// Constructing the DC validates the area; without it WM_PAINT would keep coming.
void SizingBar::OnPaint() { CPaintDC dc(this); }

// Points outside the draggable edges count as client area, borders included, so a press there
// arrives as an ordinary button message and can start a docking drag. A floating bar has no edges
// of its own to offer.
LRESULT SizingBar::OnNcHitTest(CPoint point) {
    if (!DockedAtSide()) return HTCLIENT;
    CRect window;
    GetWindowRect(&window);
    for (UINT hit : {HTLEFT, HTTOP, HTRIGHT, HTBOTTOM}) {
        CRect edge;
        if (GetSizingEdgeRect(window, hit, edge) && edge.PtInRect(point)) return hit;
    }
    return HTCLIENT;
}

void SizingBar::OnNcLButtonDown(UINT nHitTest, CPoint point) {
    if (DragUnderWay() || !DockedAtSide()) return;
    // The base class is not called, so the default window sizing does not start alongside this
    // drag.
    if (nHitTest >= HTLEFT && nHitTest <= HTBOTTOMRIGHT) BeginTrack(nHitTest, point);
}

void SizingBar::OnLButtonDown(UINT nFlags, CPoint point) {
    if (m_pDockBar && m_pDockContext) {
        // The dock context works in screen coordinates.
        ClientToScreen(&point);
        m_pDockContext->StartDrag(point);
        return;
    }
    CWnd::OnLButtonDown(nFlags, point);
}

void SizingBar::OnLButtonDblClk(UINT nFlags, CPoint point) {
    if (m_pDockBar && m_pDockContext) {
        m_pDockContext->ToggleDocking();
        return;
    }
    CWnd::OnLButtonDblClk(nFlags, point);
}

void SizingBar::OnMouseMove(UINT nFlags, CPoint point) {
    // Tests this bar's own flag, not the shared one, so a drag of another bar does not move this
    // one's edge.
    if (m_bTracking) {
        CPoint screen = point;
        // The limits from BeginTrack are in screen coordinates, since non-client messages carry
        // those.
        ClientToScreen(&screen);
        TrackTo(screen);
    }
    CControlBar::OnMouseMove(nFlags, point);
}

void SizingBar::OnLButtonUp(UINT nFlags, CPoint point) {
    if (m_bTracking) EndTrack();
    CControlBar::OnLButtonUp(nFlags, point);
}

void SizingBar::OnRButtonDown(UINT nFlags, CPoint point) {
    // The right button ends the drag just as a release does: the sizes reached so far stay.
    if (m_bTracking) EndTrack();
    CControlBar::OnRButtonDown(nFlags, point);
}

void SizingBar::OnCaptureChanged(CWnd* pWnd) {
    // Another window taking the mouse ends the drag, because the button's release would no longer
    // arrive here.
    if (m_bTracking && pWnd != this) EndTrack();
    CControlBar::OnCaptureChanged(pWnd);
}

void SizingBar::OnSettingChange(UINT uFlags, LPCTSTR lpszSection) {
    CControlBar::OnSettingChange(uFlags, lpszSection);
    m_bDragFullWindows = ReadDragFullWindows();
}

LRESULT SizingBar::OnSetText(WPARAM, LPARAM) {
    // Stores the text first, so that GetWindowText below reads the new one.
    const LRESULT result = Default();
    CFrameWnd* frame = GetParentFrame();
    if (m_nDockSide == AFX_IDW_DOCKBAR_FLOAT && m_pDockBar && frame &&
        frame->IsKindOf(RUNTIME_CLASS(CMiniDockFrameWnd))) {
        CString text;
        GetWindowText(text);
        // The floating frame takes its caption from the dock bar's text when it is laid out, hence
        // the copy and the layout request.
        m_pDockBar->SetWindowText(text);
        frame->DelayRecalcLayout();
    }
    return result;
}

}  // namespace docking
