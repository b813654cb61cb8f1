/*
 * Draws one channel's recordings as coloured runs on a day's time line and lets the user filter,
 * zoom, page and seek in it. Records become segments and per-type minute maps in row_, which
 * painting reads through mask_, firstHour_ and span_. The cursor's time is kept in cursorMinutes_
 * and its rectangle is derived from it, except while the mouse places it, when the time is derived
 * from the pixel. Seeking and filtering reach the player through view_, by direct calls for the
 * time and posted commands for stop and start.
 */
#include "channel_form.h"

#include <algorithm>
#include <cmath>

#include "brindle_resource.h"
#include "common/language.h"
#include "playback_messages.h"

namespace {

constexpr COLORREF kBandColor = RGB(222, 222, 222);
constexpr COLORREF kHeaderColor = RGB(122, 122, 122);
constexpr COLORREF kLineColor = RGB(22, 22, 22);

// One footer box. Its place in kFilters is also its place in filters_, so the two must keep the
// same order and length.
struct Filter {
    UINT id;
    int bit;
    COLORREF color;
};
// "Select All" first, then the record types, as they stand along the footer.
constexpr std::array<Filter, 7> kFilters = {{
    {IDC_FILTER_ALL, kFilterAll, RGB(0, 0, 0)},
    {IDC_FILTER_MANUAL, kFilterManual, RGB(197, 157, 20)},
    {IDC_FILTER_AUTO, kFilterAuto, RGB(85, 193, 206)},
    {IDC_FILTER_IO_ALARM, kFilterIoAlarm, RGB(234, 144, 179)},
    {IDC_FILTER_MOTION, kFilterMotion, RGB(61, 131, 216)},
    {IDC_FILTER_SIGNAL_LOSS, kFilterSignalLoss, RGB(120, 175, 216)},
    {IDC_FILTER_IPC_ALARM, kFilterIpcAlarm, RGB(243, 141, 0)},
}};

// RemarkAll converts just these codes when asked to remap; a segment of another type keeps its
// value.
bool IsRemappedCode(int code) {
    return code == 1 || code == 2 || code == 4 || code == 7 || code == 8 || code == 9;
}

}  // namespace

// Passes the time line's requests on to the view.
class CChannelForm::Player : public TimelinePlayer {
public:
    // The view may be null, in which case both requests are dropped.
    explicit Player(TimelineHost* view) : view_(view) {}
    void RequestPlay(int channel, int index, int pieceStart, int playSecond,
                     const std::wstring& path) override {
        if (view_) view_->RequestPlay(channel, index, pieceStart, playSecond, path);
    }
    void CloseChannel(int channel) override {
        if (view_) view_->CloseChannel(channel);
    }

private:
    TimelineHost* view_;
};

BEGIN_MESSAGE_MAP(CChannelForm, CDialog)
ON_WM_SIZE()
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_CTLCOLOR()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_LBUTTONDBLCLK()
ON_WM_MOUSEMOVE()
ON_CBN_SELCHANGE(IDC_TIME_SPAN, &CChannelForm::OnSpanChanged)
ON_MESSAGE(WM_FILTER_CHECK, &CChannelForm::OnFilterCheck)
END_MESSAGE_MAP()

CChannelForm::CChannelForm(CWnd* pParent) : CDialog(IDD_CHANNEL_FORM, pParent) { row_.Reset(); }

BOOL CChannelForm::Create(CWnd* parent) { return CDialog::Create(IDD_CHANNEL_FORM, parent); }

// Compares the whole value, so a combination of bits that has no entry of its own gets the line
// colour.
COLORREF CChannelForm::MapColor(int bit) {
    for (const Filter& filter : kFilters)
        if (filter.bit == bit) return filter.color;
    return kLineColor;
}

BOOL CChannelForm::OnInitDialog() {
    CDialog::OnInitDialog();
    TranslateDialog(m_hWnd, IDD_CHANNEL_FORM);
    spanCombo_.SubclassDlgItem(IDC_TIME_SPAN, this);
    const CString hours = LoadLangString(IDS_HOURS);
    // OnSpanChanged computes the span from the position in the list, so this order must stay.
    for (int span : {24, 12, 6, 3}) {
        CString item;
        item.Format(L"%d %s", span, static_cast<LPCWSTR>(hours));
        spanCombo_.AddString(item);
    }
    spanCombo_.SetCurSel(0);
    for (size_t i = 0; i < kFilters.size(); ++i) {
        CColorCheckBox& box = filters_[i];
        box.SubclassDlgItem(kFilters[i].id, this);
        LoadPngResource(box.uncheckedImage, IDB_BOX_UNCHECKED);
        LoadPngResource(box.checkedImage, IDB_BOX_CHECKED);
        box.textColor = kFilters[i].color;
    }
    // Starts with all boxes checked and the full mask, in step with each other.
    SetFilter(IDC_FILTER_ALL, TRUE);
    LoadPngResource(leftArrow_, IDB_ARROW_LEFT);
    LoadPngResource(rightArrow_, IDB_ARROW_RIGHT);
    background_.CreateSolidBrush(kBandColor);
    font_.CreatePointFont(90, L"宋体");
    tooltip_.Create(this);
    tooltip_.AddTool(this, L"");
    CRect client;
    GetClientRect(&client);
    // Lays out the controls now, since OnSize turns away a WM_SIZE that comes before the combo box
    // is subclassed.
    SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.Width(), client.Height()));
    return TRUE;
}

// Computed anew from the client size on each call. In a narrow window the width can be negative,
// which is why PixelsPerHour holds it at 0.
CRect CChannelForm::TimeArea() const {
    CRect client;
    GetClientRect(&client);
    return CRect(kLabelWidth, kHeaderHeight, client.Width() - 30, client.Height() - kFooterHeight);
}

CRect CChannelForm::RowRect() const {
    const CRect area = TimeArea();
    // rowCount_ is 0 before records arrive; the maximum keeps that from dividing by zero.
    return CRect(0, area.top, area.right, area.top + area.Height() / std::max(1, rowCount_));
}

CRect CChannelForm::ArrowRect(bool right) const {
    CRect client;
    GetClientRect(&client);
    return right ? CRect(client.Width() - 25, 2, client.Width() - 5, 22) : CRect(73, 2, 93, 22);
}

// An area 720 pixels wide showing 24 hours gives 30 pixels an hour, or half a pixel a minute.
double CChannelForm::PixelsPerHour() const {
    return std::max(0, TimeArea().Width()) / static_cast<double>(span_);
}

double CChannelForm::PixelsPerMinute() const { return PixelsPerHour() / 60; }

// Turns a minute of the day into a client x, or nothing when the area has no width. At half a
// pixel a minute and firstHour_ 0, minute 90 lies 45 pixels into the area, and minute 91, at 45.5,
// goes to 46. A time outside the shown hours gives an x outside the area, which PlaceCursor
// handles.
std::optional<int> CChannelForm::CursorX(double minutes) const {
    const double perMinute = PixelsPerMinute();
    if (!(perMinute > 0)) return std::nullopt;
    const double x = kLabelWidth + (minutes - firstHour_ * 60.0) * perMinute;
    // One pixel further when the first decimal place is not 0, then truncated.
    const double whole = std::floor(x);
    return static_cast<int>(x - whole >= 0.1 ? whole + 1 : whole);
}

// Outside the area the rectangle gets no width, so it can't be seen or grabbed. Its left edge is
// still stored, because TrackPlayTime compares against it to see whether the cursor has moved.
void CChannelForm::PlaceCursor(int left) {
    const CRect area = TimeArea();
    const bool inside = left >= area.left && left + kCursorWidth <= area.right;
    cursorRect_ = CRect(left, area.top, left + (inside ? kCursorWidth : 0), area.bottom);
}

// Derives the rectangle from cursorMinutes_, so the time survives a change of size, span or page
// that moves its pixel.
void CChannelForm::PlaceCursorAtTime() {
    if (const auto x = CursorX(cursorMinutes_))
        PlaceCursor(*x);
    else
        cursorRect_.SetRectEmpty();  // nothing to grab while the area has no width
}

void CChannelForm::OnSize(UINT nType, int cx, int cy) {
    CDialog::OnSize(nType, cx, cy);
    // Sizing can happen before OnInitDialog has attached the controls.
    if (!spanCombo_.GetSafeHwnd()) return;
    // A drop-down list's window height is its list's too: room for the four spans below the field.
    spanCombo_.MoveWindow(0, 2, 68, 16 + 4 * 20);
    for (size_t i = 0; i < filters_.size(); ++i)
        filters_[i].MoveWindow(5 + static_cast<int>(i) * 130, cy - 45, 120, 20);
    // Short pieces mark a minute or a range by the pixels they cover: a new width marks anew.
    if (TimeArea().Width() != markedWidth_) RemarkAll(false);
    PlaceCursorAtTime();
    Invalidate();
}

// Marks the minute maps again from the stored segments. The width used is remembered in
// markedWidth_, so OnSize repeats this only when the width has really changed.
void CChannelForm::RemarkAll(bool remap) {
    row_.ClearMaps();
    const double perHour = PixelsPerHour();
    markedWidth_ = TimeArea().Width();
    for (RecordSegment& segment : row_.segments) {
        if (remap && IsRemappedCode(segment.type)) segment.type = FilterBitOf(segment.type);
        MarkMinutes(row_, segment, perHour, true);
    }
}

// Replaces the row with the given records. An empty list leaves rowCount_ at 0, and OnPaint then
// draws neither name nor runs.
void CChannelForm::BuildFromRecords(const std::vector<RecordSegment>& segments) {
    row_.Reset();
    rowCount_ = 0;
    markedWidth_ = TimeArea().Width();
    const double perHour = PixelsPerHour();
    for (const RecordSegment& piece : segments) {
        // Channel 0 means that none is chosen yet, so the first record decides: from channels 3,
        // 3, 5 the row takes channel 3 and two segments.
        if (row_.channel == 0) {
            row_.channel = piece.channel;
            row_.ClearMaps();
            row_.visible = true;
            CString name;
            name.Format(L"Channel %d", piece.channel);
            row_.name = name.GetString();
            rowCount_ = 1;
        }
        if (piece.channel != row_.channel) continue;  // the row holds one channel
        RecordSegment& stored = row_.segments.emplace_back(piece);
        // Only the stored copy changes its type, and it does so before being marked.
        stored.type = FilterBitOf(piece.type);
        MarkMinutes(row_, stored, perHour, false);
    }
    row_.index.Build(row_.segments);
    ComputeStartHour();
    Invalidate();
}

void CChannelForm::RebuildMinuteMaps(int rowCount, BOOL remap) {
    // The form has a single row, so any larger count is taken as 1.
    rowCount_ = std::clamp(rowCount, 0, 1);
    RemarkAll(remap != FALSE);
    row_.index.Build(row_.segments);
    ComputeStartHour();
    Invalidate();
}

// 0 shows the row whatever its channel and -1 hides it. Only visibility changes; the segments and
// maps stay.
void CChannelForm::SelectChannel(int channel) {
    if (channel == 0)
        row_.visible = true;
    else if (channel == -1)
        row_.visible = false;
    else
        row_.visible = channel == row_.channel;
    Invalidate();
}

// The leading `::` picks the free function; without it the name would find this member. The result
// depends on the mask, the tracked time and the span, so it is computed again after the mask or
// span changes.
void CChannelForm::ComputeStartHour() { firstHour_ = ::ComputeStartHour(row_, mask_, lastTracked_, span_); }

// Lets the free function follow the play time t, in seconds, and then moves the cursor. The Player
// exists only during this call, so no pointer to it may be kept.
int CChannelForm::TrackPlayTime(float& t, bool follow) {
    Player player(view_);
    const int playing = ::TrackPlayTime(row_, mask_, t, follow, player);
    lastTracked_ = static_cast<int>(t);
    // During a drag the mouse owns the cursor, and the play time must not pull it away.
    if (!dragging_) {
        cursorMinutes_ = t / 60;
        const auto x = CursorX(cursorMinutes_);
        // Repaints only when the pixel changes: at 720 pixels for 24 hours that is once in two
        // minutes of play.
        if (x && *x != cursorRect_.left) {
            PlaceCursor(*x);
            Invalidate();
        }
    }
    return playing;
}

// "Select All" gives its state to all boxes and fills or empties the mask, while a single box
// switches only its own bit. Repainting the time line and stopping playback are left to
// OnFilterCheck.
void CChannelForm::SetFilter(int controlId, BOOL checked) {
    for (size_t i = 0; i < kFilters.size(); ++i) {
        if (controlId == IDC_FILTER_ALL) {
            filters_[i].checked = checked;
        } else if (kFilters[i].id == static_cast<UINT>(controlId)) {
            filters_[i].checked = checked;
            mask_ = checked ? (mask_ | kFilters[i].bit) : (mask_ & ~kFilters[i].bit);
        }
        if (filters_[i].GetSafeHwnd()) filters_[i].Invalidate();
    }
    if (controlId == IDC_FILTER_ALL) mask_ = checked ? kFilterAll : 0;
}

LRESULT CChannelForm::OnFilterCheck(WPARAM wParam, LPARAM lParam) {
    const int before = mask_;
    SetFilter(static_cast<int>(wParam), lParam != 0);
    // Playback is stopped only if the mask really changed.
    if (mask_ != before) {
        ComputeStartHour();
        Invalidate();
        PostCommand(kPlayStop, 0);
    }
    return 0;
}

void CChannelForm::SetSearching(bool searching) {
    searching_ = searching;
    if (m_hWnd) Invalidate();
}

void CChannelForm::OnSpanChanged() {
    const int index = spanCombo_.GetCurSel();
    if (index < 0 || index > 3) return;
    // Positions 0 to 3 give 24, 12, 6 and 3 hours; the test above turns away -1, which means no
    // selection.
    const int span = 3 << (3 - index);
    if (span == span_) return;
    span_ = span;
    // Must come before PlaceCursorAtTime, which measures from firstHour_.
    ComputeStartHour();
    arrowState_ = -1;
    PlaceCursorAtTime();
    Invalidate();
}

// Posts rather than sends, so the command is handled after the current mouse message. Without a
// view or a command window it is dropped.
void CChannelForm::PostCommand(int command, LPARAM parameter) {
    if (CWnd* window = view_ ? view_->CommandWindow() : nullptr)
        window->PostMessage(WM_PLAY_COMMAND, static_cast<WPARAM>(command), parameter);
}

// The reverse of CursorX: the time is read at the cursor's left edge, so 45 pixels into the area
// at half a pixel a minute is minute 90. Returns false, changing nothing, when the area is too
// narrow.
bool CChannelForm::MoveCursorTo(int x) {
    const CRect area = TimeArea();
    const double perMinute = PixelsPerMinute();
    if (!(perMinute > 0) || area.Width() < kCursorWidth) return false;
    // std::clamp needs a lower bound not above the upper one, which the width test has ensured.
    const int left =
        std::clamp(x - 2, static_cast<int>(area.left), static_cast<int>(area.right) - kCursorWidth);
    cursorRect_ = CRect(left, area.top, left + kCursorWidth, area.bottom);
    cursorMinutes_ = static_cast<float>((left - kLabelWidth) / perMinute + firstHour_ * 60);
    return true;
}

void CChannelForm::OnLButtonDown(UINT nFlags, CPoint point) {
    if (cursorRect_.PtInRect(point)) {
        dragging_ = true;
        // Keeps mouse moves and the release coming here when the pointer leaves the form.
        SetCapture();
        ::SetCursor(::LoadCursor(0, IDC_HAND));
        PostCommand(kPlayStop, 0);
        Invalidate();
    } else if (ArrowRect(false).PtInRect(point) || ArrowRect(true).PtInRect(point)) {
        // 2 is the left arrow pressed, 3 the right one, and -1 neither.
        arrowState_ = ArrowRect(true).PtInRect(point) ? 3 : 2;
        Invalidate();
    }
    CDialog::OnLButtonDown(nFlags, point);
}

void CChannelForm::OnLButtonUp(UINT nFlags, CPoint point) {
    if (dragging_) {
        dragging_ = false;
        ::ReleaseCapture();
        ::SetCursor(::LoadCursor(0, IDC_ARROW));
        // The time is set before the start command is posted, so playing starts from the new
        // place.
        if (view_) view_->SetPlayTime(static_cast<int>(cursorMinutes_ * 60));
        PostCommand(kPlayStart, 0);
        Invalidate();
    } else if (arrowState_ == 2 || arrowState_ == 3) {
        // Pages by a whole span, wherever the button is released. With 6 hours shown, the start
        // goes 0, 6, 12, 18 and stays there; back from hour 4 it stops at 0.
        if (arrowState_ == 2 && firstHour_ > 0) firstHour_ = std::max(0, firstHour_ - span_);
        if (arrowState_ == 3 && firstHour_ + span_ < 24) firstHour_ += span_;
        arrowState_ = -1;
        PlaceCursorAtTime();
        Invalidate();
    }
    CDialog::OnLButtonUp(nFlags, point);
}

void CChannelForm::OnLButtonDblClk(UINT nFlags, CPoint point) {
    if (TimeArea().PtInRect(point) && MoveCursorTo(point.x)) {
        Invalidate();
        // Here the stop command carries the chosen time in seconds, where the other stops carry 0.
        PostCommand(kPlayStop, static_cast<LPARAM>(cursorMinutes_ * 60));
    }
    CDialog::OnLButtonDblClk(nFlags, point);
}

void CChannelForm::OnMouseMove(UINT nFlags, CPoint point) {
    if (dragging_) {
        if (MoveCursorTo(point.x)) {
            if (view_) view_->SetPlayTime(static_cast<int>(cursorMinutes_ * 60));
            Invalidate();
        }
        CDialog::OnMouseMove(nFlags, point);
        return;
    }
    CRect client;
    GetClientRect(&client);
    const CRect area = TimeArea();
    CString tip;
    if (point.x < kLabelWidth && point.y >= kHeaderHeight && point.y < client.Height() - kFooterHeight) {
        tip = row_.name.c_str();
    } else if (area.PtInRect(point) && PixelsPerMinute() > 0) {
        // 45 pixels into 720 for 24 hours is minute 90, or second 5400, shown as 1:30:0.
        const int second =
            static_cast<int>(((point.x - area.left) / PixelsPerMinute() + firstHour_ * 60) * 60);
        tip.Format(L"%d:%d:%d", second / 3600, second / 60 % 60, second % 60);
    }
    if (tip != tipText_) {
        tipText_ = tip;
        if (tooltip_.GetSafeHwnd()) {
            tooltip_.UpdateTipText(tipText_, this);
            tooltip_.Activate(tipText_.IsEmpty() ? FALSE : TRUE);
        }
    }
    const bool hovered = cursorRect_.PtInRect(point) != FALSE;
    // Repaints only when the pointer enters or leaves the cursor, not on each move.
    if (hovered != cursorHovered_) {
        cursorHovered_ = hovered;
        Invalidate();
    }
    CDialog::OnMouseMove(nFlags, point);
}

BOOL CChannelForm::PreTranslateMessage(MSG* pMsg) {
    // The tooltip control learns of mouse movement only through the messages relayed to it.
    if (tooltip_.GetSafeHwnd()) tooltip_.RelayEvent(pMsg);
    return CDialog::PreTranslateMessage(pMsg);
}

HBRUSH CChannelForm::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
    if (nCtlColor == CTLCOLOR_STATIC) {
        pDC->SetBkMode(TRANSPARENT);
        // The brush is a member because the system uses it after this handler has returned.
        return static_cast<HBRUSH>(background_.GetSafeHandle());
    }
    return CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
}

// OnPaint fills the whole client area from its buffer, so erasing first would only flicker.
BOOL CChannelForm::OnEraseBkgnd(CDC*) { return TRUE; }

void CChannelForm::PaintHeader(CDC& dc, const CRect& client) const {
    CRect band(0, 0, client.Width(), kHeaderHeight);
    dc.FillSolidRect(&band, kBandColor);
    CRect inner(0, 1, client.Width(), kHeaderHeight - 1);
    dc.FillSolidRect(&inner, kHeaderColor);
    for (bool right : {false, true}) {
        CRect arrow = ArrowRect(right);
        if (arrowState_ == (right ? 3 : 2)) arrow.OffsetRect(1, 1);
        DrawImageEx(right ? rightArrow_ : leftArrow_, dc, arrow.left, arrow.top, arrow.Width(),
                    arrow.Height());
    }
    const CRect area = TimeArea();
    for (int hour = firstHour_; hour <= firstHour_ + span_; ++hour) {
        const int shift = hour == firstHour_ + span_ ? 12 : (hour < 10 ? 3 : 7);
        // Multiplies before dividing so that rounding does not add up: hour 12 of 24 on 730 pixels
        // falls at 365, not at 360.
        const int x = area.left + (hour - firstHour_) * std::max(0, area.Width()) / span_ - shift;
        CString label;
        label.Format(L"%d", hour);
        CRect text(x, 0, x + 40, kHeaderHeight);
        dc.DrawText(label, &text, DT_LEFT | DT_BOTTOM | DT_SINGLELINE);
    }
}

// Joins neighbouring marked minutes of each type into one rectangle. Maps are painted in their
// order, so a later type covers an earlier one where they overlap.
void CChannelForm::PaintRuns(CDC& dc, const CRect& row) const {
    const CRect area = TimeArea();
    const double perMinute = PixelsPerMinute();
    if (!(perMinute > 0)) return;
    const int firstMinute = firstHour_ * 60;
    // Capped because a view that ends at hour 24 would otherwise read one minute past the map.
    const int lastMinute = std::min(kMinutesPerDay - 1, (firstHour_ + span_) * 60);
    for (const MinuteMap& map : row_.maps) {
        if ((map.bit & mask_) == 0) continue;
        for (int minute = firstMinute; minute <= lastMinute;) {
            if (!map.minutes[static_cast<size_t>(minute)]) {
                ++minute;
                continue;
            }
            const int begin = area.left + static_cast<int>((minute - firstMinute) * perMinute) + 1;
            while (minute <= lastMinute && map.minutes[static_cast<size_t>(minute)]) ++minute;
            const int endMinute = std::min(minute, lastMinute);
            // Minutes 60 to 89 at half a pixel a minute run from pixel 31 to 45. Minute 60 alone
            // would end at 30, before it begins, so a run is at least one pixel wide.
            const int end =
                std::max(begin + 1, area.left + static_cast<int>((endMinute - firstMinute) * perMinute));
            CRect run(begin, row.top + 5, end, row.bottom - 5);
            dc.FillSolidRect(&run, MapColor(map.bit));
        }
    }
}

// Paints into a buffer from back to front: bands, grid, runs, search notice, cursor. The order
// decides what stays visible where they overlap.
void CChannelForm::OnPaint() {
    CPaintDC screen(this);
    CRect client;
    GetClientRect(&client);
    CDC& dc = buffer_.Begin(screen, client.Size());
    CFont* previousFont = dc.SelectObject(&font_);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(kLineColor);
    PaintHeader(dc, client);
    CRect below(0, kHeaderHeight, client.Width(), client.Height());
    dc.FillSolidRect(&below, kBandColor);
    const CRect area = TimeArea();
    const CRect row = RowRect();
    CPen pen(PS_SOLID, 1, kLineColor);
    CPen* previousPen = dc.SelectObject(&pen);
    for (int y : {static_cast<int>(row.top), static_cast<int>(row.bottom)}) {
        dc.MoveTo(0, y);
        dc.LineTo(area.right, y);
    }
    if (area.Width() > 0)
        for (int hour = 0; hour <= span_; ++hour) {
            const int x = area.left + hour * area.Width() / span_;
            dc.MoveTo(x, area.top);
            dc.LineTo(x, area.bottom);
        }
    // The pen is local and must not be selected in the context when it is destroyed.
    dc.SelectObject(previousPen);
    if (row_.visible && rowCount_ > 0) {
        CRect label(0, row.top + 5, kLabelWidth, row.bottom - 5);
        dc.DrawText(row_.name.c_str(), &label, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        PaintRuns(dc, row);
    }
    if (searching_) {
        CRect notice = area;
        dc.DrawText(LoadLangString(IDS_SEARCHING), &notice, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    // Green at rest, dark red under the pointer, bright red while dragged.
    const COLORREF cursorColor =
        cursorHovered_ ? (dragging_ ? RGB(222, 0, 0) : RGB(111, 0, 0)) : RGB(0, 111, 0);
    dc.FillSolidRect(&cursorRect_, cursorColor);
    dc.SelectObject(previousFont);
    buffer_.End(screen);
}
