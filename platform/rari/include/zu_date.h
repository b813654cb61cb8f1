// ZUDate: a calendar day of the class library (year, month, day), a plain value that the
// calendar control marks and hands back. It holds whatever it is given; IsValid tells a real
// day of the Gregorian calendar from the rest, which the calendar refuses.
#pragma once

#include "wintypes.h"

class ZUDate {
public:
    ZUDate() = default;
    ZUDate(int year, int month, int day) : m_year(year), m_month(month), m_day(day) {}

    void SetDate(int year, int month, int day) {
        m_year = year;
        m_month = month;
        m_day = day;
    }
    int GetYear() const { return m_year; }
    int GetMonth() const { return m_month; }
    int GetDay() const { return m_day; }
    // Years 1 to 9999, months 1 to 12, days within their month (29 February in leap years).
    BOOL IsValid() const;

    friend bool operator==(const ZUDate&, const ZUDate&) = default;
    friend auto operator<=>(const ZUDate&, const ZUDate&) = default;

private:
    int m_year = 0;
    int m_month = 0;
    int m_day = 0;
};
