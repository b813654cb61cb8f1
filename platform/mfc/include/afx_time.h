// Times and dates of the class framework.
//
// CTime is an instant: 64-bit seconds since 1970-01-01 00:00:00 UTC, read in local time.
// Valid instants run from 1970-01-01 00:00:00 to 3000-12-31 23:59:59 UTC, so dates beyond 2038
// work. Construction from local fields that name no real time (30 February, hour 24, a year
// before 1970 or after 3000) gives the invalid time -1, whose local conversion fails:
// GetLocalTm gives NULL, GetAsSystemTime FALSE, the getters 0 and Format an empty text.
// Local fields in the hour skipped at the start of summer time move forward by the gap
// (02:30 becomes 03:30); fields in the hour repeated at its end are read as standard time
// (the second pass). The time zone is the process's (TZ).
//
// COleDateTime is a local date and time without a zone: days since the zero date 1899-12-30
// 00:00 as a double, the fraction being the time of day. Before the zero date the value is
// negative while the fraction still counts forward from midnight (-1.25 is 1899-12-29 06:00),
// as in the framework; arithmetic and comparisons take that into account. Valid dates run from
// 100-01-01 to 9999-12-31. Each value has a status: valid, invalid (failed to set, or out of
// range after arithmetic) or null (set so by the program); the getters give
// AFX_OLE_DATETIME_ERROR unless valid, and Format gives "" for null, "Invalid DateTime" for
// invalid. Times read from the double are rounded to the nearest second.
//
// Format takes strftime fields with the C locale's English names: %a %A %b %B %c %C %d %D %e
// %F %h %H %I %j %m %M %n %p %r %R %S %t %T %u %U %w %W %x %X %y %Y %z %Z %%, and the flag '#'
// of a Windows build (%#d, %#m ... without leading zeros; %#c and %#x in long form). %c is
// "%m/%d/%y %H:%M:%S", %x "%m/%d/%y", %X "%H:%M:%S". A format with another field gives an
// empty text. COleDateTime has no zone: %z and %Z give nothing.
#pragma once

#include <ctime>

#include "cstring.h"
#include "winclock.h"
#include "wintypes.h"

static_assert(sizeof(time_t) == 8, "CTime needs 64-bit time");

using DATE = double;

class CTimeSpan {
public:
    CTimeSpan() = default;
    CTimeSpan(time_t seconds) : span_(seconds) {}
    CTimeSpan(LONG lDays, int nHours, int nMins, int nSecs)
        : span_(((static_cast<time_t>(lDays) * 24 + nHours) * 60 + nMins) * 60 + nSecs) {}

    LONGLONG GetDays() const { return span_ / 86400; }
    LONGLONG GetTotalHours() const { return span_ / 3600; }
    LONG GetHours() const { return static_cast<LONG>(GetTotalHours() - GetDays() * 24); }
    LONGLONG GetTotalMinutes() const { return span_ / 60; }
    LONG GetMinutes() const { return static_cast<LONG>(GetTotalMinutes() - GetTotalHours() * 60); }
    LONGLONG GetTotalSeconds() const { return span_; }
    LONG GetSeconds() const { return static_cast<LONG>(GetTotalSeconds() - GetTotalMinutes() * 60); }
    time_t GetTimeSpan() const { return span_; }

    CTimeSpan operator+(CTimeSpan other) const { return span_ + other.span_; }
    CTimeSpan operator-(CTimeSpan other) const { return span_ - other.span_; }
    CTimeSpan& operator+=(CTimeSpan other) {
        span_ += other.span_;
        return *this;
    }
    CTimeSpan& operator-=(CTimeSpan other) {
        span_ -= other.span_;
        return *this;
    }
    friend bool operator==(CTimeSpan, CTimeSpan) = default;
    friend auto operator<=>(CTimeSpan, CTimeSpan) = default;

private:
    time_t span_ = 0;
};

class CTime {
public:
    CTime() = default;
    CTime(time_t time) : time_(time) {}
    // Local fields; see above for the fields that name no time.
    CTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec);
    // Local fields; milliseconds and the day of the week are ignored.
    CTime(const SYSTEMTIME& st);
    // A file time (UTC).
    CTime(const FILETIME& ft);

    // Now, from px::CurrentClock() (virtual time in tests).
    static CTime GetCurrentTime();

    time_t GetTime() const { return time_; }
    // Into *ptm; NULL when the time is invalid.
    struct tm* GetLocalTm(struct tm* ptm) const;
    struct tm* GetGmtTm(struct tm* ptm) const;
    BOOL GetAsSystemTime(SYSTEMTIME& timeDest) const;

    // Local time; 0 when the time is invalid.
    int GetYear() const;
    int GetMonth() const;
    int GetDay() const;
    int GetHour() const;
    int GetMinute() const;
    int GetSecond() const;
    // 1 = Sunday.
    int GetDayOfWeek() const;

    CString Format(LPCTSTR pszFormat) const;
    CString FormatGmt(LPCTSTR pszFormat) const;

    CTime operator+(CTimeSpan span) const { return time_ + span.GetTimeSpan(); }
    CTime operator-(CTimeSpan span) const { return time_ - span.GetTimeSpan(); }
    CTimeSpan operator-(CTime other) const { return time_ - other.time_; }
    CTime& operator+=(CTimeSpan span) {
        time_ += span.GetTimeSpan();
        return *this;
    }
    CTime& operator-=(CTimeSpan span) {
        time_ -= span.GetTimeSpan();
        return *this;
    }
    friend bool operator==(CTime, CTime) = default;
    friend auto operator<=>(CTime, CTime) = default;

private:
    time_t time_ = 0;
};

constexpr int AFX_OLE_DATETIME_ERROR = -1;

class COleDateTimeSpan {
public:
    // NOLINTNEXTLINE(readability-identifier-naming): the framework's names
    enum DateTimeSpanStatus { valid = 0, invalid = 1, null = 2 };

    COleDateTimeSpan() = default;
    COleDateTimeSpan(double dblSpanSrc) : m_span(dblSpanSrc) {}
    COleDateTimeSpan(LONG lDays, int nHours, int nMins, int nSecs) {
        SetDateTimeSpan(lDays, nHours, nMins, nSecs);
    }

    void SetDateTimeSpan(LONG lDays, int nHours, int nMins, int nSecs);
    DateTimeSpanStatus GetStatus() const { return m_status; }
    void SetStatus(DateTimeSpanStatus status) { m_status = status; }

    double GetTotalDays() const { return m_span; }
    double GetTotalHours() const { return m_span * 24; }
    double GetTotalMinutes() const { return m_span * 24 * 60; }
    double GetTotalSeconds() const { return m_span * 24 * 60 * 60; }
    // Whole days, and the hour, minute and second within the day, each with the span's sign;
    // the span is rounded to the nearest second first.
    LONG GetDays() const;
    LONG GetHours() const;
    LONG GetMinutes() const;
    LONG GetSeconds() const;

    operator double() const { return m_span; }

    COleDateTimeSpan operator+(const COleDateTimeSpan& other) const;
    COleDateTimeSpan operator-(const COleDateTimeSpan& other) const;
    COleDateTimeSpan operator-() const;
    COleDateTimeSpan& operator+=(const COleDateTimeSpan& other) { return *this = *this + other; }
    COleDateTimeSpan& operator-=(const COleDateTimeSpan& other) { return *this = *this - other; }
    bool operator==(const COleDateTimeSpan& other) const {
        return m_status == other.m_status && m_span == other.m_span;
    }
    bool operator<(const COleDateTimeSpan& other) const { return m_span < other.m_span; }
    bool operator>(const COleDateTimeSpan& other) const { return m_span > other.m_span; }
    bool operator<=(const COleDateTimeSpan& other) const { return m_span <= other.m_span; }
    bool operator>=(const COleDateTimeSpan& other) const { return m_span >= other.m_span; }

    double m_span = 0;
    DateTimeSpanStatus m_status = valid;

private:
    long long TotalSeconds() const;
};

class COleDateTime {
public:
    // NOLINTNEXTLINE(readability-identifier-naming): the framework's names
    enum DateTimeStatus { error = -1, valid = 0, invalid = 1, null = 2 };

    // The zero date, 1899-12-30 00:00:00.
    COleDateTime() = default;
    COleDateTime(DATE dtSrc) : m_dt(dtSrc) { CheckRange(); }
    COleDateTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec) {
        SetDateTime(nYear, nMonth, nDay, nHour, nMin, nSec);
    }
    // Local fields; milliseconds and the day of the week are ignored.
    COleDateTime(const SYSTEMTIME& systimeSrc);
    // The local time of an instant.
    COleDateTime(time_t timeSrc);

    // The local time now, from px::CurrentClock() (virtual time in tests).
    static COleDateTime GetCurrentTime();

    DateTimeStatus GetStatus() const { return m_status; }
    void SetStatus(DateTimeStatus status) { m_status = status; }

    // 0 when set (status valid), 1 when a field is out of range (status invalid, value 0).
    int SetDateTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec);
    // Midnight of the day.
    int SetDate(int nYear, int nMonth, int nDay) { return SetDateTime(nYear, nMonth, nDay, 0, 0, 0); }
    // The time of day on the zero date.
    int SetTime(int nHour, int nMin, int nSec) { return SetDateTime(1899, 12, 30, nHour, nMin, nSec); }

    int GetYear() const;
    int GetMonth() const;
    int GetDay() const;
    int GetHour() const;
    int GetMinute() const;
    int GetSecond() const;
    // 1 = Sunday.
    int GetDayOfWeek() const;
    // 1 = 1 January.
    int GetDayOfYear() const;
    BOOL GetAsSystemTime(SYSTEMTIME& sysTime) const;

    CString Format(LPCTSTR lpszFormat) const;

    operator DATE() const { return m_dt; }

    COleDateTime operator+(const COleDateTimeSpan& span) const;
    COleDateTime operator-(const COleDateTimeSpan& span) const;
    COleDateTime& operator+=(const COleDateTimeSpan& span) { return *this = *this + span; }
    COleDateTime& operator-=(const COleDateTimeSpan& span) { return *this = *this - span; }
    COleDateTimeSpan operator-(const COleDateTime& other) const;

    // Compare the instants, whatever the sign convention of the stored double.
    bool operator==(const COleDateTime& other) const;
    bool operator!=(const COleDateTime& other) const { return !(*this == other); }
    bool operator<(const COleDateTime& other) const;
    bool operator>(const COleDateTime& other) const { return other < *this; }
    bool operator<=(const COleDateTime& other) const { return !(other < *this); }
    bool operator>=(const COleDateTime& other) const { return !(*this < other); }

    DATE m_dt = 0;
    DateTimeStatus m_status = valid;

private:
    void CheckRange();
};
