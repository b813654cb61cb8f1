// ZUDateTable: the calendar window of the class library. It shows one month: a title row with
// the month's name between arrows to the month before and after, a row of weekday names
// (Sunday first) and six week rows; the client area is split into these eight rows of equal
// height and seven columns of equal width. Marked days are drawn on the mark colour. A click
// on a day selects it and posts kPickedMessage to the parent window.
//
// Names are Chinese for language 2052 and English otherwise, as set (for the whole process)
// by SetLanguge before a calendar is created.
#pragma once

#include <set>

#include "zu_date.h"
#include "zu_window.h"

class ZUDateTable : public ZUWindow {
public:
    // Posted to the parent when the user picks a day: wParam is the day as the decimal
    // yyyymmdd, lParam the calendar's window.
    static constexpr UINT kPickedMessage = 21047;
    // Marked days are filled with it, the selected day with the highlight colour (inside a
    // ring of the mark when it is marked too).
    static constexpr COLORREF kMarkColour = RGB(255, 200, 110);

    // No options are defined; callers pass 0.
    explicit ZUDateTable(int options = 0);

    // The language of the calendars created afterwards (the spelling is the library's).
    static void SetLanguge(LANGID language);

    // The calendar opens on the month of the local date.
    BOOL Create(DWORD exStyle, LPCWSTR className, LPCWSTR title, DWORD style, const RECT& rect, HWND parent,
                UINT id = 0);

    void ClearMarkDate();
    // FALSE for a day that does not exist (ZUDate::IsValid).
    BOOL AddMarkDate(const ZUDate& date);
    BOOL IsMarked(const ZUDate& date) const { return marks_.count(date) != 0; }

    // The size to give the calendar for the width and height asked: as asked, but never smaller
    // than what its names and numbers need.
    SIZE GetAppropriateSize(int width, int height) const;

    // Shows another month (FALSE outside years 1 to 9999); the arrows do the same.
    BOOL ShowMonth(int year, int month);
    int GetShownYear() const { return year_; }
    int GetShownMonth() const { return month_; }

    // The day picked last; not valid (0, 0, 0) before the first pick.
    ZUDate GetSelectedDate() const { return selected_; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    struct Layout;

    Layout Measure() const;
    void Redraw() const;
    void Paint(HDC dc) const;
    void Click(POINT pt);

    LANGID language_ = 0;
    int year_ = 0;
    int month_ = 0;
    ZUDate selected_;
    std::set<ZUDate> marks_;
};
