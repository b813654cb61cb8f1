// "SysDateTimePick32" with fixed formats whatever the locale: a date "yyyy-MM-dd" with a
// drop-down month grid (MonthGrid), or with DTS_TIMEFORMAT a time "HH:mm:ss" with up-down
// arrows (also dates with DTS_UPDOWN). One field is active: a click or Left/Right chooses it,
// Up/Down or the arrows step it (wrapping within its range; a day stays within its month),
// digits type into it and move on once it is full. Every change by the user sends
// DTN_DATETIMECHANGE; DTM_SETSYSTEMTIME changes the value silently and refuses dates that do
// not exist. DTS_SHOWNONE (no date) is not built.
#pragma once

#include "control.h"

namespace px::win::controls {

class MonthGrid;

class DateTimePicker : public Control {
public:
    using Control::Control;
    // What the control reads of its style; the template style marks of its styles agree.
    static const StyleSupport kStyles;

    const SYSTEMTIME& Value() const { return value_; }
    // From the grid: the user picked a date (the time of day stays).
    void PickDate(WORD year, WORD month, WORD day);
    void CloseGrid();

protected:
    std::optional<LRESULT> OnControlMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
    bool OnCreate(const CREATESTRUCT& cs) override;
    void OnDestroy() override { CloseGrid(); }
    void OnPaint(HDC dc) override;
    void OnLButtonDown(POINT pt, WPARAM keys) override;
    void OnKeyDown(UINT vk) override;
    void OnChar(wchar_t ch) override;
    void OnKillFocus() override;
    void OnCancelMode() override { CloseGrid(); }
    LRESULT OnGetDlgCode(const MSG*) override { return DLGC_WANTARROWS | DLGC_WANTCHARS; }
    HFONT DefaultFont() const override { return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }

private:
    struct FieldLayout {
        int start;  // in the text
        int digits;
        WORD SYSTEMTIME::*member;
        int low;
        int high;  // days: the month's length
    };

    bool TimeFormat() const { return (Style() & DTS_TIMEFORMAT) == DTS_TIMEFORMAT; }
    bool UpDown() const { return TimeFormat() || (Style() & DTS_UPDOWN); }
    const FieldLayout* Fields() const;
    int High(const FieldLayout& field) const;
    std::wstring Text() const;
    RECT TextArea() const;  // inside the edge, left of the button
    RECT ButtonArea() const;
    RECT FieldRect(int field) const;
    void SetField(int field, int value);  // tells the parent
    void Step(int delta);
    void Changed();
    void DropDown();

    SYSTEMTIME value_{};
    int active_ = 0;
    int typedDigits_ = 0;
    int typedValue_ = 0;
    HWND grid_ = 0;
};

// The drop-down month of a date picker: a title with the month and arrows to the months
// around it, weekday initials and six weeks of days. It holds the capture while it is open;
// a click outside closes it.
class MonthGrid : public Control {
public:
    using Control::Control;

    static SIZE Size(HFONT font);
    void MoveHot(int days);
    void PickHot();

protected:
    std::optional<LRESULT> OnControlMessage(UINT msg, WPARAM, LPARAM) override {
        // The picker keeps the focus (and its keys) while the grid is open.
        if (msg == WM_MOUSEACTIVATE) return MA_NOACTIVATE;
        return std::nullopt;
    }
    bool OnCreate(const CREATESTRUCT& cs) override;
    void OnPaint(HDC dc) override;
    void OnLButtonDown(POINT pt, WPARAM keys) override;
    void OnCaptureChanged() override;
    void OnCancelMode() override;
    void OnSetFocus() override {}
    void OnKillFocus() override {}
    HFONT DefaultFont() const override { return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }

private:
    // The date in cell `index` (0..41) of the month shown.
    void CellDate(int index, int& year, int& month, int& day) const;
    void ShowMonth(int year, int month);

    DateTimePicker* picker_ = nullptr;
    int year_ = 2000;
    int month_ = 1;
    int hotYear_ = 2000, hotMonth_ = 1, hotDay_ = 1;
};

}  // namespace px::win::controls
