/*
 * Draws one month as a grid of eight rows and seven columns and turns clicks on it back into days.
 * Painting and clicking both take the grid from Measure, which works it out from the current
 * client area, and both place days by the weekday of the 1st, Click undoing the arithmetic of
 * Paint. Changes to the marks, the shown month or the selection only invalidate the window; the
 * next WM_PAINT draws them. Create must set the month before the window exists, since painting
 * relies on a valid one.
 */
#include "zu_date_table.h"

#include <algorithm>
#include <chrono>
#include <string>

#include "winclock.h"
#include "wingdi.h"
#include "winrect.h"

namespace {

constexpr LANGID kChinese = 2052;
constexpr int kRows = 8;  // title, weekday names, six weeks
constexpr int kColumns = 7;
constexpr int kMinCellWidth = 22;
constexpr int kMinRowHeight = 16;

// Create copies it into the object, so a later SetLanguge leaves open calendars as they are.
LANGID g_language = 1033;

constexpr const wchar_t* kEnglishMonths[12] = {L"January",   L"February", L"March",    L"April",
                                               L"May",       L"June",     L"July",     L"August",
                                               L"September", L"October",  L"November", L"December"};
constexpr const wchar_t* kEnglishWeekdays[7] = {L"Su", L"Mo", L"Tu", L"We", L"Th", L"Fr", L"Sa"};
constexpr const wchar_t* kChineseWeekdays[7] = {L"日", L"一", L"二", L"三", L"四", L"五", L"六"};

std::chrono::year_month YearMonth(int year, int month) {
    return std::chrono::year(year) / std::chrono::month(static_cast<unsigned>(month));
}

// Chrono's "last" settles leap years: February has 29 days in 2024 and 28 in 2023.
int DaysIn(int year, int month) {
    return static_cast<int>(static_cast<unsigned>((YearMonth(year, month) / std::chrono::last).day()));
}

// 0 for Sunday.
int WeekdayOfFirst(int year, int month) {
    // Since Sunday is 0 and the first column, the result is also the column of the 1st: 6 for June
    // 2024, which began on a Saturday.
    return static_cast<int>(
        std::chrono::weekday(std::chrono::sys_days(YearMonth(year, month) / 1)).c_encoding());
}

// The month indexes a table, so it must be 1 to 12; Create and ShowMonth keep it so.
std::wstring Heading(LANGID language, int year, int month) {
    if (language == kChinese) return std::to_wstring(year) + L"年" + std::to_wstring(month) + L"月";
    return std::wstring(kEnglishMonths[month - 1]) + L" " + std::to_wstring(year);
}

void Fill(HDC dc, const RECT& rect, COLORREF colour) {
    const HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
}

// rect is a copy because DrawText takes a pointer it may write through.
void Text(HDC dc, const std::wstring& text, RECT rect, COLORREF colour) {
    SetTextColor(dc, colour);
    DrawText(dc, text.c_str(), static_cast<int>(text.size()), &rect,
             DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

// A filled triangle pointing left or right, centred in `rect`.
void Arrow(HDC dc, const RECT& rect, bool left, COLORREF colour) {
    const int cx = (rect.left + rect.right) / 2, cy = (rect.top + rect.bottom) / 2;
    // A cell of 40 by 20 at the origin gives half 5, so a left arrow has its tip at (18, 10) and
    // its base at x 22 from y 5 to 15. The minimum of 2 keeps it visible in tiny cells.
    const int half = std::max(2, std::min(rect.right - rect.left, rect.bottom - rect.top) / 4);
    const int tip = left ? cx - half / 2 : cx + half / 2, base = left ? cx + half / 2 : cx - half / 2;
    const POINT points[3] = {{tip, cy}, {base, cy - half}, {base, cy + half}};
    const HBRUSH brush = CreateSolidBrush(colour);
    const HPEN pen = CreatePen(PS_SOLID, 1, colour);
    const HGDIOBJ oldBrush = SelectObject(dc, brush);
    const HGDIOBJ oldPen = SelectObject(dc, pen);
    Polygon(dc, points, 3);
    // The old objects go back first, as a brush or pen must not be deleted while selected into a
    // DC.
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(brush);
    DeleteObject(pen);
}

}  // namespace

// Where the parts of the calendar are in its client area.
struct ZUDateTable::Layout {
    int cellWidth;
    int rowHeight;
    int left;  // of the first column: the columns are centred

    // Right and bottom are the next cell's left and top. FillRect leaves those edges out, so
    // neighbours neither overlap nor leave a gap.
    RECT Cell(int row, int column) const {
        return RECT{left + column * cellWidth, row * rowHeight, left + (column + 1) * cellWidth,
                    (row + 1) * rowHeight};
    }
    RECT Title(int width) const { return RECT{0, 0, width, rowHeight}; }
};

ZUDateTable::ZUDateTable(int) {}

void ZUDateTable::SetLanguge(LANGID language) { g_language = language; }

// Hides the base's Create, which is not virtual: a call through a ZUWindow would skip this one and
// leave the month at 0. A month set by ShowMonth beforehand is replaced by today's.
BOOL ZUDateTable::Create(DWORD exStyle, LPCWSTR className, LPCWSTR title, DWORD style, const RECT& rect,
                         HWND parent, UINT id) {
    if (m_hWnd) return FALSE;  // the shown month and language stay those of the open window
    language_ = g_language;
    SYSTEMTIME today;
    GetLocalTime(&today);
    year_ = today.wYear;
    month_ = today.wMonth;
    return ZUWindow::Create(exStyle, className, title, style, rect, parent, id);
}

void ZUDateTable::ClearMarkDate() {
    marks_.clear();
    Redraw();
}

// A day already marked stays marked once, and the answer is still TRUE.
BOOL ZUDateTable::AddMarkDate(const ZUDate& date) {
    if (!date.IsValid()) return FALSE;
    marks_.insert(date);
    Redraw();
    return TRUE;
}

// The least size is 7 * 22 = 154 by 8 * 16 = 128, so asking for 100 by 200 gives 154 by 200.
SIZE ZUDateTable::GetAppropriateSize(int width, int height) const {
    return SIZE{std::max(width, kColumns * kMinCellWidth), std::max(height, kRows * kMinRowHeight)};
}

BOOL ZUDateTable::ShowMonth(int year, int month) {
    // Every month has a day 1, so this tests the year and month alone. On refusal the shown month
    // stays.
    if (!ZUDate(year, month, 1).IsValid()) return FALSE;
    year_ = year;
    month_ = month;
    Redraw();
    return TRUE;
}

void ZUDateTable::Redraw() const {
    // Marks and month may be set before there is a window. Several changes in a row usually end in
    // a single paint.
    if (m_hWnd) InvalidateRect(m_hWnd, nullptr, FALSE);
}

ZUDateTable::Layout ZUDateTable::Measure() const {
    RECT client{};
    GetClientRect(m_hWnd, &client);
    // Whole pixels only: a width of 200 gives cells of 28, which fill 196, and the 4 spare pixels
    // are halved into a left margin of 2.
    const int cellWidth = client.right / kColumns;
    return Layout{cellWidth, client.bottom / kRows, (client.right - cellWidth * kColumns) / 2};
}

LRESULT ZUDateTable::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_ERASEBKGND: return TRUE;  // the paint covers the whole client area
        case WM_PAINT: {
            PAINTSTRUCT ps;
            // BeginPaint also marks the window as painted; without the pair, WM_PAINT would keep
            // coming.
            const HDC dc = BeginPaint(m_hWnd, &ps);
            Paint(dc);
            EndPaint(m_hWnd, &ps);
            return 0;
        }
        case WM_LBUTTONDOWN:
        // The second press of a quick pair arrives as a double click, so fast clicks on an arrow
        // each move a month.
        case WM_LBUTTONDBLCLK: Click(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}); return 0;
        default: return ZUWindow::WindowProc(message, wParam, lParam);
    }
}

void ZUDateTable::Paint(HDC dc) const {
    RECT client{};
    GetClientRect(m_hWnd, &client);
    Fill(dc, client, GetSysColor(COLOR_WINDOW));
    const Layout layout = Measure();
    const HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);

    const RECT title = layout.Title(client.right);
    Fill(dc, title, GetSysColor(COLOR_BTNFACE));
    Arrow(dc, layout.Cell(0, 0), true, GetSysColor(COLOR_BTNTEXT));
    Arrow(dc, layout.Cell(0, kColumns - 1), false, GetSysColor(COLOR_BTNTEXT));
    Text(dc, Heading(language_, year_, month_), title, GetSysColor(COLOR_BTNTEXT));

    const auto& weekdays = language_ == kChinese ? kChineseWeekdays : kEnglishWeekdays;
    for (int column = 0; column < kColumns; ++column)
        Text(dc, weekdays[column], layout.Cell(1, column), GetSysColor(COLOR_GRAYTEXT));

    const int lead = WeekdayOfFirst(year_, month_);
    for (int day = 1; day <= DaysIn(year_, month_); ++day) {
        // Counts cells from the first week row. With lead 6, day 1 has index 6 (row 2, column 6)
        // and day 2 index 7 (row 3, column 0). The largest index is 6 + 30 = 36, in row 7, so six
        // week rows are enough.
        const int index = lead + day - 1;
        RECT cell = layout.Cell(2 + index / kColumns, index % kColumns);
        const ZUDate date(year_, month_, day);
        const bool selected = date == selected_;
        RECT inner = cell;
        InflateRect(&inner, -1, -1);
        // A selected marked day keeps a ring of the mark around the highlight.
        if (IsMarked(date)) {
            Fill(dc, inner, kMarkColour);
            InflateRect(&inner, -2, -2);
        }
        if (selected) Fill(dc, inner, GetSysColor(COLOR_HIGHLIGHT));
        Text(dc, std::to_wstring(day), cell, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    }
    SelectObject(dc, oldFont);
}

void ZUDateTable::Click(POINT pt) {
    const Layout layout = Measure();
    // A very small window has cells of size 0, which must not reach the divisions below. Division
    // rounds toward zero, so a point just left of the grid would otherwise count as column 0.
    if (layout.cellWidth <= 0 || layout.rowHeight <= 0 || pt.x < layout.left || pt.y < 0) return;
    const int row = pt.y / layout.rowHeight, column = (pt.x - layout.left) / layout.cellWidth;
    if (column >= kColumns || row >= kRows) return;
    // The year changes at January and December. At the ends of the range ShowMonth refuses, so the
    // arrow does nothing.
    if (row == 0) {
        // The arrows: the first and last cells of the title.
        if (column == 0) ShowMonth(month_ == 1 ? year_ - 1 : year_, month_ == 1 ? 12 : month_ - 1);
        if (column == kColumns - 1)
            ShowMonth(month_ == 12 ? year_ + 1 : year_, month_ == 12 ? 1 : month_ + 1);
        return;
    }
    // The inverse of the index in Paint: row 3, column 0 with lead 6 gives 7 + 0 - 6 + 1 = day 2.
    // Blank cells before the 1st give less than 1, those after the month more than DaysIn.
    const int day = (row - 2) * kColumns + column - WeekdayOfFirst(year_, month_) + 1;
    if (row < 2 || day < 1 || day > DaysIn(year_, month_)) return;
    selected_ = ZUDate(year_, month_, day);
    Redraw();
    // 2 June 2024 becomes 20240602. The message is posted, so the parent handles it after this
    // click is done, with selected_ already set.
    const WPARAM picked = static_cast<WPARAM>(year_ * 10000 + month_ * 100 + day);
    PostMessage(GetParent(m_hWnd), kPickedMessage, picked, static_cast<LPARAM>(m_hWnd));
}
