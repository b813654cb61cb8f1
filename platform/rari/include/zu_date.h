// ZUDate: a calendar day of the class library (year, month, day), a plain value that the
// calendar control marks and hands back. It holds whatever it is given; IsValid tells a real
// day of the Gregorian calendar from the rest, which the calendar refuses.
#pragma once

#include <compare>

#include "wintypes.h"

class ZUDate {
public:
    ZUDate() = default;
    ZUDate(int year, int month, int day) : year_(year), month_(month), day_(day) {}

    void SetDate(int year, int month, int day) {
        year_ = year;
        month_ = month;
        day_ = day;
    }
    int GetYear() const { return year_; }
    int GetMonth() const { return month_; }
    int GetDay() const { return day_; }
    // Years 1 to 9999, months 1 to 12, days within their month (29 February in leap years).
    BOOL IsValid() const;

    friend bool operator==(const ZUDate&, const ZUDate&) = default;
    friend auto operator<=>(const ZUDate&, const ZUDate&) = default;

private:
    int year_ = 0;
    int month_ = 0;
    int day_ = 0;
};
