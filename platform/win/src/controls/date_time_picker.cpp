/*
 * Implements a date or time picker and the month grid that drops down from it. The picker keeps
 * one SYSTEMTIME; clicks, keys and digits change a single field of it through SetField, which ends
 * in Changed, where the weekday is refreshed and the parent told. DropDown creates the grid as a
 * captured pop-up that takes no focus, so the picker still receives the keys and hands them on as
 * moves of the grid's hot day. The grid leaves the picker's value alone until PickHot calls back
 * into PickDate. CloseGrid can be reached from several events, some of them nested in one another,
 * and tells the parent once per open grid.
 */
#include "date_time_picker.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "control_drawing.h"
#include "gdi/symbol_glyphs.h"

namespace px::win::controls {

const StyleSupport DateTimePicker::kStyles{
    kDateTimeFormats, {DTS_SHORTDATEFORMAT, DTS_UPDOWN, DTS_TIMEFORMAT}, DTS_RIGHTALIGN};

namespace {

// Thickness of the sunken edge that OnPaint draws; ButtonArea and TextArea keep inside it.
constexpr int kEdge = 2;
constexpr int kTextLeft = 2;
// Size, OnPaint and the hit test in OnLButtonDown share these measures. The window is 7 * 24 + 2 =
// 170 wide, which leaves 168 inside its one-pixel border. The client height is 20 for the title,
// 16 for the weekdays, 2 for the line and 6 * 16 for the days, 134 in all; two more for the border
// give 136.
constexpr int kCellWidth = 24;
constexpr int kCellHeight = 16;
constexpr int kTitleHeight = 20;
constexpr wchar_t kWeekdays[7][3] = {L"Su", L"Mo", L"Tu", L"We", L"Th", L"Fr", L"Sa"};

// Centuries are common years unless divisible by 400: 1900 has no 29 February, 2000 has one.
bool LeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// The month indexes the table directly, so callers must pass 1 to 12.
int DaysInMonth(int year, int month) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && LeapYear(year) ? 29 : kDays[month - 1];
}

// 0 = Sunday.
int DayOfWeek(int year, int month, int day) {
    // Each entry is the shift of the month's first day, modulo 7, in a year that is counted from
    // March.
    static constexpr int kOffsets[12] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    // January and February count as the end of the year before, so that a leap day comes last. For
    // 2024-03-01 the sum is 2024 + 506 - 20 + 5 + 2 + 1 = 2518, and 2518 % 7 = 5, a Friday.
    if (month < 3) --year;
    return (year + year / 4 - year / 100 + year / 400 + kOffsets[month - 1] + day) % 7;
}

// The month is tested before DaysInMonth uses it as an index, so the order of the conditions
// matters. Weekday and milliseconds are not looked at, because the caller overwrites both.
bool ValidDate(const SYSTEMTIME& st) {
    return st.wYear >= 1601 && st.wYear <= 9999 && st.wMonth >= 1 && st.wMonth <= 12 && st.wDay >= 1 &&
           st.wDay <= DaysInMonth(st.wYear, st.wMonth) && st.wHour < 24 && st.wMinute < 60 && st.wSecond < 60;
}

constexpr LPCWSTR kGridClass = L"DateTimeMonthGrid";

// The window's extra bytes must hold the object as a Control pointer, since the cast back is
// unchecked. The dynamic_cast then yields null for a control of another kind.
MonthGrid* GridObject(HWND grid) {
    return dynamic_cast<MonthGrid*>(reinterpret_cast<Control*>(GetWindowLongPtr(grid, 0)));
}

}  // namespace

// ---- the picker ---------------------------------------------------------------------------

bool DateTimePicker::OnCreate(const CREATESTRUCT&) {
    GetLocalTime(&value_);
    // The value is kept in whole seconds, here as in DTM_SETSYSTEMTIME.
    value_.wMilliseconds = 0;
    return true;
}

// Start and digits are positions in the string that Text builds, so these tables and its formats
// must change together. In "2024-03-09" the month is the two characters from index 5.
const DateTimePicker::FieldLayout* DateTimePicker::Fields() const {
    static constexpr FieldLayout kDate[3] = {{0, 4, &SYSTEMTIME::wYear, 1601, 9999},
                                             {5, 2, &SYSTEMTIME::wMonth, 1, 12},
                                             {8, 2, &SYSTEMTIME::wDay, 1, 31}};
    static constexpr FieldLayout kTime[3] = {{0, 2, &SYSTEMTIME::wHour, 0, 23},
                                             {3, 2, &SYSTEMTIME::wMinute, 0, 59},
                                             {6, 2, &SYSTEMTIME::wSecond, 0, 59}};
    return TimeFormat() ? kTime : kDate;
}

// The table's 31 for days is replaced by the length of the current month, so the limit moves with
// year and month.
int DateTimePicker::High(const FieldLayout& field) const {
    return field.member == &SYSTEMTIME::wDay ? DaysInMonth(value_.wYear, value_.wMonth) : field.high;
}

// Leading zeros keep each field at a fixed place and width, which the constant positions in Fields
// rely on.
std::wstring DateTimePicker::Text() const {
    wchar_t text[16];
    if (TimeFormat())
        swprintf(text, 16, L"%02u:%02u:%02u", value_.wHour, value_.wMinute, value_.wSecond);
    else
        swprintf(text, 16, L"%04u-%02u-%02u", value_.wYear, value_.wMonth, value_.wDay);
    return text;
}

std::optional<LRESULT> DateTimePicker::OnControlMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case DTM_GETSYSTEMTIME:
            // A null pointer is tolerated: nothing is written and the answer is still GDT_VALID.
            if (auto* out = reinterpret_cast<SYSTEMTIME*>(lParam)) *out = value_;
            return static_cast<LRESULT>(GDT_VALID);
        case DTM_SETSYSTEMTIME: {
            const auto* in = reinterpret_cast<const SYSTEMTIME*>(lParam);
            // A refused call leaves the value as it was. 2023-02-29 fails here, 2024-02-29 passes.
            if (wParam != GDT_VALID || !in || !ValidDate(*in)) return FALSE;
            value_ = *in;
            value_.wMilliseconds = 0;
            // The weekday is worked out from the date, so a wrong one from the sender does no
            // harm.
            value_.wDayOfWeek = static_cast<WORD>(DayOfWeek(value_.wYear, value_.wMonth, value_.wDay));
            // Drops a half-typed field; the next digit would otherwise be appended to digits of
            // the old value.
            typedDigits_ = 0;
            Invalidate();
            return TRUE;
        }
        case DTM_GETRANGE: return 0;  // no limits
        case WM_GETTEXTLENGTH: return static_cast<LRESULT>(Text().size());
        case WM_GETTEXT:
            return static_cast<LRESULT>(
                CopyText(Text(), reinterpret_cast<LPWSTR>(lParam), static_cast<size_t>(wParam)));
        default: return std::nullopt;
    }
}

RECT DateTimePicker::ButtonArea() const {
    RECT r = ClientRect();
    InflateRect(&r, -kEdge, -kEdge);
    // In a control narrower than the button, the button shrinks to the inner width instead of
    // reaching over the left edge.
    r.left = std::max(r.left, r.right - kArrowButtonWidth);
    return r;
}

RECT DateTimePicker::TextArea() const {
    RECT r = ClientRect();
    InflateRect(&r, -kEdge, -kEdge);
    r.right = ButtonArea().left;
    return r;
}

// Measures the text before the field and the field itself in the control's font, so the result
// follows proportional digits. The index must be 0 to 2.
RECT DateTimePicker::FieldRect(int field) const {
    const FieldLayout& layout = Fields()[field];
    const std::wstring text = Text();
    const RECT area = TextArea();
    const int left =
        area.left + kTextLeft + TextWidth(Font(), std::wstring_view(text).substr(0, layout.start));
    const int width = TextWidth(Font(), std::wstring_view(text).substr(layout.start, layout.digits));
    return RECT{left, area.top, left + width, area.bottom};
}

void DateTimePicker::Changed() {
    // Done before the notification, so that the parent gets a weekday that matches the date.
    value_.wDayOfWeek = static_cast<WORD>(DayOfWeek(value_.wYear, value_.wMonth, value_.wDay));
    Invalidate();
    NMDATETIMECHANGE n;
    n.dwFlags = GDT_VALID;
    n.st = value_;
    Notify(DTN_DATETIMECHANGE, n.nmhdr);
}

void DateTimePicker::SetField(int field, int value) {
    const FieldLayout& layout = Fields()[field];
    // Setting the same value again sends no notification.
    if (value_.*layout.member == value) return;
    // Stored without a range check: Step and OnChar pass values that are already within the
    // field's limits.
    value_.*layout.member = static_cast<WORD>(value);
    // A shorter month (or a common year) pulls the day back to its last.
    if (!TimeFormat())
        value_.wDay = static_cast<WORD>(std::min<int>(value_.wDay, DaysInMonth(value_.wYear, value_.wMonth)));
    // By now the day fits: month 2 set on 2024-01-31 has given 2024-02-29, and the year 2023 set
    // on that gives 2023-02-28. The parent hears of both changes in one notification.
    Changed();
}

void DateTimePicker::Step(int delta) {
    const FieldLayout& layout = Fields()[active_];
    const int low = layout.low, high = High(layout), span = high - low + 1;
    const int value = value_.*layout.member;
    typedDigits_ = 0;
    // Wraps within low to high. The second "+ span" is needed because % of a negative number is
    // negative in C++: month 1 stepped by -1 gives (-1 + 12) % 12 = 11, so 12; month 12 stepped by
    // 1 gives 0, so 1.
    SetField(active_, low + ((value - low + delta) % span + span) % span);
}

void DateTimePicker::PickDate(WORD year, WORD month, WORD day) {
    // Closing comes first, so the parent sees DTN_CLOSEUP before DTN_DATETIMECHANGE. Picking the
    // date already set just closes the grid.
    CloseGrid();
    if (value_.wYear == year && value_.wMonth == month && value_.wDay == day) return;
    value_.wYear = year;
    value_.wMonth = month;
    value_.wDay = day;
    Changed();
}

void DateTimePicker::DropDown() {
    if (grid_ || !Enabled()) return;
    RECT field;
    GetWindowRect(Hwnd(), &field);
    const SIZE size = MonthGrid::Size(Font());
    int left = (Style() & DTS_RIGHTALIGN) ? field.right - size.cx : field.left;
    int top = field.bottom;
    MONITORINFO monitor;
    monitor.cbSize = sizeof(monitor);
    if (GetMonitorInfo(MonitorFromWindow(Hwnd(), MONITOR_DEFAULTTONEAREST), &monitor)) {
        // Opens above the field when there is no room below. With the field from 700 to 724, a
        // grid 136 high and a work area ending at 800, 860 is too low and the top becomes 564.
        if (top + size.cy > monitor.rcWork.bottom) top = field.top - size.cy;
        // The inner max keeps the upper bound from falling below the lower one on a very narrow
        // work area, which std::clamp does not allow.
        left = std::clamp<LONG>(left, monitor.rcWork.left,
                                std::max<LONG>(monitor.rcWork.left, monitor.rcWork.right - size.cx));
    }
    NMHDR header;
    Notify(DTN_DROPDOWN, header);
    // The picker is passed as the creation parameter, which MonthGrid::OnCreate reads back.
    // WS_EX_NOACTIVATE matters: if the grid took the focus, OnKillFocus would close it at once.
    grid_ = CreateWindowEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, kGridClass, L"",
                           WS_POPUP | WS_BORDER, left, top, size.cx, size.cy, Hwnd(), 0, 0, this);
    if (!grid_) return;
    ShowWindow(grid_, SW_SHOWNA);
    // With the capture, clicks anywhere on the picker or its parent reach the grid, which can then
    // close itself.
    SetCapture(grid_);
}

void DateTimePicker::CloseGrid() {
    if (!grid_) return;
    // The handle is cleared before anything else. ReleaseCapture makes the grid's OnCaptureChanged
    // call CloseGrid again, and that nested call must find no grid, or the window would be
    // destroyed and DTN_CLOSEUP sent twice.
    const HWND grid = std::exchange(grid_, HWND{0});
    if (GetCapture() == grid) ReleaseCapture();
    DestroyWindow(grid);
    NMHDR header;
    if (IsWindow(Hwnd())) Notify(DTN_CLOSEUP, header);
}

void DateTimePicker::OnLButtonDown(POINT pt, WPARAM) {
    if (GetFocus() != Hwnd()) SetFocus(Hwnd());
    const RECT button = ButtonArea();
    if (PtInRect(&button, pt)) {
        // The halves meet at the same middle as in OnPaint; the upper one steps up.
        if (UpDown())
            Step(pt.y < (button.top + button.bottom) / 2 ? 1 : -1);
        else if (grid_)
            CloseGrid();
        else
            DropDown();
        return;
    }
    for (int i = 0; i < 3; ++i) {
        const RECT r = FieldRect(i);
        // Fields react three pixels beyond their text, so a click on a separator chooses a
        // neighbour. Where two widened fields overlap the later one wins, as the loop runs on. A
        // click farther off leaves the active field alone.
        if (pt.x >= r.left - 3 && pt.x < r.right + 3) {
            active_ = i;
            typedDigits_ = 0;
            Invalidate();
        }
    }
}

void DateTimePicker::OnKeyDown(UINT vk) {
    // An open grid takes over the keys: arrows move its hot day by a day or a week, Return picks
    // it, and Escape or F4 closes it without changing the value.
    if (grid_) {
        MonthGrid* grid = GridObject(grid_);
        switch (vk) {
            case VK_LEFT: grid->MoveHot(-1); return;
            case VK_RIGHT: grid->MoveHot(1); return;
            case VK_UP: grid->MoveHot(-7); return;
            case VK_DOWN: grid->MoveHot(7); return;
            case VK_RETURN: grid->PickHot(); return;
            case VK_ESCAPE:
            case VK_F4: CloseGrid(); return;
            default: return;
        }
    }
    switch (vk) {
        // Adding 2 modulo 3 is one step back without a negative number: field 0 goes to 2.
        case VK_LEFT: active_ = (active_ + 2) % 3; break;
        case VK_RIGHT: active_ = (active_ + 1) % 3; break;
        case VK_HOME: active_ = 0; break;
        case VK_END: active_ = 2; break;
        case VK_UP: Step(1); return;
        case VK_DOWN:
            if (!UpDown() && GetKeyState(VK_MENU) < 0)
                DropDown();
            else
                Step(-1);
            return;
        case VK_F4:
            if (!UpDown()) DropDown();
            return;
        default: return;
    }
    // Reached by the keys that choose a field; a number begun in the old field must not continue
    // in the new one.
    typedDigits_ = 0;
    Invalidate();
}

void DateTimePicker::OnChar(wchar_t ch) {
    if (ch < L'0' || ch > L'9' || grid_) return;
    const FieldLayout& layout = Fields()[active_];
    const int digit = ch - L'0';
    // For the month, "1" sets 1 at once and "2" then makes 12. After "1", a "3" would make 13, so
    // the month becomes 3 and that digit counts as the first.
    int value = typedDigits_ ? typedValue_ * 10 + digit : digit;
    if (value > High(layout)) {
        // Too large with the digits before: this digit starts the field again.
        value = digit;
        typedDigits_ = 0;
    }
    ++typedDigits_;
    typedValue_ = value;
    // A year takes effect once all four digits are there; the others at once.
    const bool complete = typedDigits_ == layout.digits;
    // A value below the low limit is counted but not stored, so the "0" of "05" leaves the month
    // alone until the 5 arrives. The parent may answer the notification with DTM_SETSYSTEMTIME,
    // which clears typedDigits_; that is why "complete" is worked out beforehand.
    if ((layout.digits < 4 || complete) && value >= layout.low) SetField(active_, value);
    if (complete) {
        typedDigits_ = 0;
        // The last field stays active when it is full, and the next digit starts it again.
        if (active_ < 2) ++active_;
        Invalidate();
    }
}

void DateTimePicker::OnKillFocus() {
    typedDigits_ = 0;
    CloseGrid();
    Invalidate();
}

void DateTimePicker::OnPaint(HDC dc) {
    RECT r = ClientRect();
    // BF_ADJUST shrinks the rectangle to the inside of the edge, so the fill below does not paint
    // over it.
    DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    const bool enabled = Enabled();
    HBRUSH background = ControlColours(enabled ? WM_CTLCOLOREDIT : WM_CTLCOLORSTATIC, dc,
                                       enabled ? COLOR_WINDOW : COLOR_BTNFACE);
    if (background != GetStockObject(HOLLOW_BRUSH)) FillRect(dc, &r, background);
    const std::wstring text = Text();
    RECT area = TextArea();
    area.left += kTextLeft;
    SetBkMode(dc, TRANSPARENT);
    DrawControlText(dc, text, area, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX, enabled);
    // While the grid is open the keys act on its hot day, so no field is marked.
    if (Focused() && !grid_) {
        // The active field in the selection colours.
        const RECT field = FieldRect(active_);
        // Covers the digits already drawn; they are then drawn again in the highlight text colour
        // at the same place.
        FillSolidRect(dc, field, GetSysColor(COLOR_HIGHLIGHT));
        const COLORREF old = SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
        const FieldLayout& layout = Fields()[active_];
        RECT at{field.left, area.top, field.right, area.bottom};
        DrawText(dc, text.c_str() + layout.start, layout.digits, &at,
                 DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        SetTextColor(dc, old);
    }
    const RECT button = ButtonArea();
    const COLORREF arrow = GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
    if (UpDown()) {
        const int middle = (button.top + button.bottom) / 2;
        for (const auto& [half, direction] :
             {std::pair{RECT{button.left, button.top, button.right, middle}, symbol::kArrowUp},
              std::pair{RECT{button.left, middle, button.right, button.bottom}, symbol::kArrowDown}}) {
            RECT face = half;
            FillSolidRect(dc, face, GetSysColor(COLOR_BTNFACE));
            DrawEdge(dc, &face, EDGE_RAISED, BF_RECT);
            DrawSymbolGlyph(dc, direction, kSmallArrowCell, half, arrow);
        }
    } else {
        RECT face = button;
        FillSolidRect(dc, face, GetSysColor(COLOR_BTNFACE));
        // The button looks pressed for as long as the grid is open.
        DrawEdge(dc, &face, grid_ ? BDR_SUNKENOUTER : EDGE_RAISED, BF_RECT);
        DrawSymbolGlyph(dc, symbol::kArrowDown, kArrowCell, button, arrow);
    }
}

// ---- the month grid -----------------------------------------------------------------------

SIZE MonthGrid::Size(HFONT) { return SIZE{7 * kCellWidth + 2, kTitleHeight + 7 * kCellHeight + 4}; }

// Runs inside CreateWindowEx, before the picker has stored the grid's handle. Without a picker it
// returns false, since PickHot and OnLButtonDown use the pointer unchecked.
bool MonthGrid::OnCreate(const CREATESTRUCT& cs) {
    picker_ = static_cast<DateTimePicker*>(cs.lpCreateParams);
    if (!picker_) return false;
    const SYSTEMTIME& value = picker_->Value();
    hotYear_ = value.wYear;
    hotMonth_ = value.wMonth;
    hotDay_ = value.wDay;
    ShowMonth(hotYear_, hotMonth_);
    return true;
}

// Takes a month one step outside 1 to 12, so callers can just add or subtract 1: month 0 of 2024
// is 2023-12. Beyond the years 1601 to 9999 the shown month stays. The hot day is not moved.
void MonthGrid::ShowMonth(int year, int month) {
    if (month < 1) month = 12, --year;
    if (month > 12) month = 1, ++year;
    if (year < 1601 || year > 9999) return;
    year_ = year;
    month_ = month;
    Invalidate();
}

void MonthGrid::CellDate(int index, int& year, int& month, int& day) const {
    // The week of the first day starts the grid; a whole week before it when the month
    // starts on a Sunday, so the days of the month before always show.
    int lead = DayOfWeek(year_, month_, 1);
    if (lead == 0) lead = 7;
    year = year_;
    month = month_;
    // March 2024 starts on a Friday, so lead is 5 and cell 0 gives day -4; adding February's 29
    // makes it 25 February. Cell 36 gives 32, less March's 31 that is 1 April.
    day = index - lead + 1;
    if (day < 1) {
        month = month_ == 1 ? 12 : month_ - 1;
        year = month_ == 1 ? year_ - 1 : year_;
        day += DaysInMonth(year, month);
    } else if (day > DaysInMonth(year_, month_)) {
        day -= DaysInMonth(year_, month_);
        month = month_ == 12 ? 1 : month_ + 1;
        year = month_ == 12 ? year_ + 1 : year_;
    }
}

// Carries the day over month ends, then shows the month it lands in. The hot date is left
// untouched when the result is outside the supported years.
void MonthGrid::MoveHot(int days) {
    int year = hotYear_, month = hotMonth_, day = hotDay_ + days;
    while (day < 1) {
        month = month == 1 ? 12 : month - 1;
        // The comparison counts as 1 when the step back reached December. The month changes before
        // its days are added, because they are those of the earlier month: 3 March 2024 less 7 is
        // -4, then 25 February.
        year -= month == 12;
        day += DaysInMonth(year, month);
    }
    while (day > DaysInMonth(year, month)) {
        // Forwards, the days of the month being left come off first: 28 December plus 7 is 35,
        // less 31 is 4 January of the next year.
        day -= DaysInMonth(year, month);
        month = month == 12 ? 1 : month + 1;
        year += month == 1;
    }
    if (year < 1601 || year > 9999) return;
    hotYear_ = year;
    hotMonth_ = month;
    hotDay_ = day;
    ShowMonth(year, month);
}

void MonthGrid::PickHot() {
    // PickDate destroys this grid's window, so nothing of the grid may be used after the call.
    picker_->PickDate(static_cast<WORD>(hotYear_), static_cast<WORD>(hotMonth_), static_cast<WORD>(hotDay_));
}

void MonthGrid::OnLButtonDown(POINT pt, WPARAM) {
    const RECT client = ClientRect();
    // The capture also delivers clicks outside, with coordinates that may be negative, so this
    // test must precede the row and column arithmetic.
    if (!PtInRect(&client, pt)) {
        picker_->CloseGrid();
        return;
    }
    if (pt.y < kTitleHeight) {
        if (pt.x < kCellWidth) ShowMonth(year_, month_ - 1);
        if (pt.x >= client.right - kCellWidth) ShowMonth(year_, month_ + 1);
        return;
    }
    // At x 50, y 60 the row is 40 / 16 - 1 = 1 and the column 2, so cell 9. A click on the weekday
    // initials gives row -1 and is ignored below.
    const int row = (pt.y - kTitleHeight) / kCellHeight - 1;  // the weekday initials first
    const int column = pt.x / kCellWidth;
    if (row < 0 || row >= 6 || column >= 7) return;
    int year = 0, month = 0, day = 0;
    CellDate(row * 7 + column, year, month, day);
    // A grey day takes the month and year it belongs to, not those shown in the title.
    hotYear_ = year;
    hotMonth_ = month;
    hotDay_ = day;
    PickHot();
}

void MonthGrid::OnCaptureChanged() {
    // Without the capture the grid would miss clicks outside it, so it closes when another window
    // takes it.
    if (picker_ && GetCapture() != Hwnd()) picker_->CloseGrid();
}

void MonthGrid::OnCancelMode() {
    if (picker_) picker_->CloseGrid();
}

void MonthGrid::OnPaint(HDC dc) {
    const RECT client = ClientRect();
    FillSolidRect(dc, client, GetSysColor(COLOR_WINDOW));
    SetBkMode(dc, TRANSPARENT);
    // Title: the month shown (yyyy-MM, as the picker writes dates) between two arrows.
    const RECT title{0, 0, client.right, kTitleHeight};
    FillSolidRect(dc, title, GetSysColor(COLOR_BTNFACE));
    const COLORREF text = GetSysColor(COLOR_BTNTEXT);
    DrawSymbolGlyph(dc, symbol::kArrowLeft, kArrowCell, RECT{0, 0, kCellWidth, kTitleHeight}, text);
    DrawSymbolGlyph(dc, symbol::kArrowRight, kArrowCell,
                    RECT{client.right - kCellWidth, 0, client.right, kTitleHeight}, text);
    wchar_t heading[16];
    swprintf(heading, 16, L"%04d-%02d", year_, month_);
    RECT headingRect = title;
    SetTextColor(dc, text);
    DrawText(dc, heading, -1, &headingRect, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    for (int c = 0; c < 7; ++c) {
        RECT cell{c * kCellWidth, kTitleHeight, (c + 1) * kCellWidth, kTitleHeight + kCellHeight};
        DrawText(dc, kWeekdays[c], 2, &cell, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    DrawLine(dc, 2, kTitleHeight + kCellHeight, client.right - 2, kTitleHeight + kCellHeight,
             GetSysColor(COLOR_GRAYTEXT));
    for (int i = 0; i < 42; ++i) {
        int year = 0, month = 0, day = 0;
        CellDate(i, year, month, day);
        // The 1 skips the weekday row, and the 2 pixels leave room for the line under it.
        const int top = kTitleHeight + (1 + i / 7) * kCellHeight + 2;
        RECT cell{(i % 7) * kCellWidth, top, (i % 7 + 1) * kCellWidth, top + kCellHeight};
        // The whole date is compared, since a day number can appear twice among the 42 cells, such
        // as 1 March and 1 April.
        const bool hot = year == hotYear_ && month == hotMonth_ && day == hotDay_;
        if (hot) FillSolidRect(dc, cell, GetSysColor(COLOR_HIGHLIGHT));
        SetTextColor(dc, GetSysColor(hot               ? COLOR_HIGHLIGHTTEXT
                                     : month == month_ ? COLOR_WINDOWTEXT
                                                       : COLOR_GRAYTEXT));
        const std::wstring number = std::to_wstring(day);
        DrawText(dc, number.c_str(), static_cast<int>(number.size()), &cell,
                 DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
}

}  // namespace px::win::controls
