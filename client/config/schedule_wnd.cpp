/*
 * Draws a week of quarter-hour slots and lets the mouse change them in m_table. Pressing the
 * button on a cell fixes the day and whether the drag sets or clears, moving only tracks the range
 * and repaints it, and releasing writes the range into the table. Painting, hit testing and
 * dragging share one geometry, which Init computes once from the client area, so Init must run
 * after Create and before the grid is used. Without a drag, mouse moves keep the tooltip text in
 * step with the run of equal slots under the pointer.
 */
#include "schedule_wnd.h"

#include <algorithm>

#include "common/language.h"
#include "ostrel_resource.h"

namespace {

constexpr int kCellHeight = 12;
constexpr COLORREF kOnColour = RGB(67, 88, 232);
constexpr COLORREF kOffColour = RGB(236, 233, 216);
constexpr COLORREF kDragColour = RGB(143, 183, 245);
constexpr int kTipWidth = 600;
constexpr int kTipPopMs = 500;

bool IsOn(const ScheduleTable& table, int day, int quarter) {
    return table.slots[day][quarter] == ScheduleTable::kRecordSlot;
}

// Quarter 37 is 555 minutes and gives 09:15. Quarter 96, the end of the last slot, gives 24:00.
CString ClockText(int quarter) {
    CString text;
    text.Format(L"%02d:%02d", quarter * 15 / 60, quarter * 15 % 60);
    return text;
}

}  // namespace

BEGIN_MESSAGE_MAP(CScheduleWnd, CWnd)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

BOOL CScheduleWnd::Create(const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CWnd::Create(nullptr, L"", WS_CHILD | WS_VISIBLE, rect, pParentWnd, nID);
}

void CScheduleWnd::Init() {
    CRect client;
    GetClientRect(&client);
    tip_.Create(this, TTS_ALWAYSTIP);
    tip_.Activate(TRUE);
    tip_.SetMaxTipWidth(kTipWidth);
    tip_.AddTool(this, L"");
    tip_.SetDelayTime(TTDT_AUTOPOP, kTipPopMs);
    // Relies on the seven day-name strings having consecutive resource ids from IDS_SUNDAY on.
    for (int day = 0; day < ScheduleTable::kDays; ++day) dayNames_[day] = LoadLangString(IDS_SUNDAY + day);
    if (!dayFont_.GetSafeHandle()) {
        dayFont_.CreateFont(15, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Arial");
        hourFont_.CreateFont(13, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Arial");
    }
    ClearTable();
    top_ = client.top + 20;
    bottom_ = client.bottom - 30;
    left_ = client.left + 20;
    right_ = client.right - 20;
    // 95, not 96: the closing line after the last quarter still fits.
    cellWidth_ = std::max(1, (right_ - left_ - 100) / 95);
    // Seven rows have six gaps between their tops. A client height of 350 gives top_ 20, bottom_
    // 320 and pitch 50, so the last row starts at 320. The lower limit of 1 here and for the cell
    // width keeps a tiny window from giving zero or negative steps; DragColumnAt divides by the
    // cell width.
    pitch_ = std::max(1, (bottom_ - top_) / 6);
    Invalidate();
}

void CScheduleWnd::ClearTable() {
    m_table = ScheduleTable();
    for (int day = 0; day < ScheduleTable::kDays; ++day) m_table.dayMarkers[day] = day;
    m_dragDay = -1;
}

// The right edge of a cell is the left edge of the next one. With left_ 20 and width 8, quarter 4
// spans x 172 to 180 and quarter 5 starts at 180.
CRect CScheduleWnd::CellRect(int day, int quarter) const {
    const int y = RowTop(day) + 2;
    return CRect(CellLeft(quarter), y, CellLeft(quarter + 1), y + kCellHeight);
}

std::optional<CScheduleWnd::Cell> CScheduleWnd::CellAt(CPoint point) const {
    for (int day = 0; day < ScheduleTable::kDays; ++day) {
        const CRect row = CellRect(day, 0);
        if (point.y < row.top || point.y > row.bottom) continue;
        // Scanning from the left gives a shared edge to the earlier quarter.
        for (int quarter = 0; quarter < kQuarters; ++quarter)
            if (point.x >= CellLeft(quarter) && point.x <= CellLeft(quarter + 1)) return Cell{day, quarter};
        return std::nullopt;
    }
    return std::nullopt;
}

int CScheduleWnd::DragColumnAt(int x) const {
    if (x <= CellLeft(0)) return 0;
    if (x >= CellLeft(kQuarters)) return kQuarters - 1;
    // The -1 gives a shared edge to the earlier quarter, as in CellAt. With the first cell at 140
    // and width 8, x 148 is still column 0 and x 149 is column 1. The vertical position plays no
    // part, so a drag keeps to its day.
    return std::min(kQuarters - 1, (x - CellLeft(0) - 1) / cellWidth_);
}

CString CScheduleWnd::RunText(int day, int quarter) const {
    const bool on = IsOn(m_table, day, quarter);
    int first = quarter;
    while (first > 0 && IsOn(m_table, day, first - 1) == on) --first;
    // end is exclusive, one past the last equal slot, so its clock time is the moment the run
    // ends.
    int end = quarter + 1;
    while (end < kQuarters && IsOn(m_table, day, end) == on) ++end;
    CString text = ClockText(first) + L"-" + ClockText(end);
    if (on) text += CString(L"(") + LoadLangString(IDS_RECORDING_ON) + L")";
    return text;
}

BOOL CScheduleWnd::PreTranslateMessage(MSG* pMsg) {
    if (tip_.GetSafeHwnd()) tip_.RelayEvent(pMsg);
    return CWnd::PreTranslateMessage(pMsg);
}

// The hour labels are drawn with the background, not in OnPaint. Repaints during a drag skip
// erasing, so they leave the labels alone and do not flicker.
BOOL CScheduleWnd::OnEraseBkgnd(CDC* pDC) {
    CRect client;
    GetClientRect(&client);
    pDC->FillSolidRect(&client, ::GetSysColor(COLOR_BTNFACE));
    CFont* old = pDC->SelectObject(&hourFont_);
    pDC->SetBkMode(TRANSPARENT);
    static const wchar_t* const kHours[] = {L"0:00", L"6:00", L"12:00", L"18:00", L"0:00"};
    for (int day = 0; day < ScheduleTable::kDays; ++day) {
        for (int mark = 0; mark < 5; ++mark) {
            const int quarter = mark * 24;
            const int x = left_ - 8 + quarter * cellWidth_ + kLabelWidth - (mark == 3 ? 5 : 0);
            pDC->TextOut(x, top_ - 15 + day * pitch_, kHours[mark]);
        }
    }
    pDC->SelectObject(old);
    return TRUE;
}

void CScheduleWnd::OnPaint() {
    CPaintDC dc(this);
    dc.SetBkMode(TRANSPARENT);
    CFont* old = dc.SelectObject(&dayFont_);
    const int dragLow = std::min(dragStart_, dragEnd_), dragHigh = std::max(dragStart_, dragEnd_);
    for (int day = 0; day < ScheduleTable::kDays; ++day) {
        dc.TextOut(left_, RowTop(day), dayNames_[day]);
        for (int quarter = 0; quarter < kQuarters; ++quarter) {
            const bool dragged = dragging_ && day == m_dragDay && quarter >= dragLow && quarter <= dragHigh;
            const COLORREF colour = dragged                       ? kDragColour
                                    : IsOn(m_table, day, quarter) ? kOnColour
                                                                  : kOffColour;
            dc.FillSolidRect(CellRect(day, quarter), colour);
            const int x = CellLeft(quarter);
            if (quarter % 4 != 0) {
                dc.MoveTo(x, RowTop(day) + 2);
                dc.LineTo(x, RowTop(day) + 14);
            } else {
                dc.MoveTo(x, RowTop(day));
                dc.LineTo(x, RowTop(day) + 16);
            }
        }
        dc.MoveTo(CellLeft(kQuarters), RowTop(day));
        dc.LineTo(CellLeft(kQuarters), RowTop(day) + 16);
    }
    dc.SelectObject(old);
}

void CScheduleWnd::OnLButtonDown(UINT /*nFlags*/, CPoint point) {
    const std::optional<Cell> cell = CellAt(point);
    if (!cell) return;
    m_dragDay = cell->day;
    // The first cell decides for the whole drag, whatever the state of the cells it passes later.
    erase_ = IsOn(m_table, cell->day, cell->quarter);
    dragStart_ = dragEnd_ = lowest_ = highest_ = cell->quarter;
    repaint_ = CellRect(cell->day, cell->quarter);
    dragging_ = true;
    InvalidateRect(repaint_, FALSE);
    // With the capture, moves and the button release still arrive here when the mouse leaves the
    // window.
    SetCapture();
}

void CScheduleWnd::OnMouseMove(UINT /*nFlags*/, CPoint point) {
    if (!dragging_) {
        const std::optional<Cell> cell = CellAt(point);
        const CString text = cell ? RunText(cell->day, cell->quarter) : CString();
        if (cell && text != tipText_) {
            tipText_ = text;
            tip_.UpdateTipText(tipText_, this);
            // Another run: the tip starts over, as for another tool.
            tip_.Pop();
        }
        return;
    }
    dragEnd_ = DragColumnAt(point.x);
    // The repainted area only grows during a drag, so that cells the drag has left again get their
    // own colour back. A drag from 10 to 14 and back to 12 still repaints 10 to 14, and 13 and 14
    // lose the drag colour. The extra pixel on the right takes in the line that closes the last
    // cell.
    if (dragEnd_ < lowest_) {
        lowest_ = dragEnd_;
        repaint_.left = CellLeft(lowest_);
    }
    if (dragEnd_ > highest_) {
        highest_ = dragEnd_;
        repaint_.right = CellLeft(highest_ + 1) + 1;
    }
    InvalidateRect(repaint_, FALSE);
}

void CScheduleWnd::OnLButtonUp(UINT /*nFlags*/, CPoint point) {
    // A release without a press on a cell has no range to write.
    if (!dragging_) return;
    dragEnd_ = DragColumnAt(point.x);
    const int first = std::min(dragStart_, dragEnd_), last = std::max(dragStart_, dragEnd_);
    for (int quarter = first; quarter <= last; ++quarter)
        m_table.slots[m_dragDay][quarter] = erase_ ? 0 : ScheduleTable::kRecordSlot;
    dragging_ = false;
    Invalidate();
    ReleaseCapture();
}
