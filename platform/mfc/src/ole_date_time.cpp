/*
 * Keeps dates and spans as doubles counted in days, with a status beside each value. A stored date
 * is not a straight count before the zero date, so arithmetic and comparison first turn it into a
 * linear day number and turn the result back for storage. Reading goes the other way: the stored
 * double is made linear, rounded to whole seconds and split into calendar fields, which the
 * getters, GetAsSystemTime and Format share. The status has to be looked at first, because a null
 * or invalid date still holds some number.
 */
#include <chrono>
#include <cmath>

#include "afx_time.h"
#include "time_format.h"

namespace {

using namespace std::chrono;

constexpr int kSecondsPerDay = 86400;
// Day numbers since 1970-01-01 of the zero date and of the ends of the valid range.
constexpr int kZeroDay = -25569;          // 1899-12-30
// The lower bound is inclusive and the upper one exclusive, so the last second of 9999 is valid in
// full, with its fraction.
constexpr double kFirstLinear = -657434;  // 100-01-01 00:00:00, in days from the zero date
constexpr double kEndLinear = 2958466;    // 10000-01-01 00:00:00, just past the last valid second

// The stored double as days on one straight line: before the zero date the fraction counts
// forward from the day's midnight, so -1.25 (1899-12-29 06:00) lies at -0.75.
double LinearOf(double date) {
    if (date >= 0) return date;
    // trunc keeps the day's own number: -1.25 splits into day -1 and fraction -0.25, and
    // subtracting the fraction gives -1 + 0.25 = -0.75.
    const double day = std::trunc(date);
    return day - (date - day);
}

// The inverse of LinearOf. floor, not trunc, finds the midnight before the moment: -0.75 has day
// -1 and time 0.25, which is stored as -1 - 0.25 = -1.25.
double DateOfLinear(double linear) {
    if (linear >= 0) return linear;
    const double day = std::floor(linear);
    const double time = linear - day;
    return time == 0 ? day : day - time;
}

// NaN fails both comparisons and so counts as out of range.
bool LinearInRange(double linear) { return linear >= kFirstLinear && linear < kEndLinear; }

// The calendar fields of a stored double, rounded to the nearest second; false out of range.
bool FieldsOf(double date, px::TimeFields& f) {
    const double linear = LinearOf(date);
    if (!LinearInRange(linear)) return false;
    // Rounding happens once, on the total, so a time a hair under 12:00:00 becomes 12:00:00 and
    // never 11:59:60. Adding 0.5 before floor rounds the same way on both sides of zero.
    const auto seconds = static_cast<long long>(std::floor(linear * kSecondsPerDay + 0.5));
    long long dayNumber = seconds / kSecondsPerDay;
    long long secondOfDay = seconds % kSecondsPerDay;
    // Division truncates toward zero, so moments before the zero date need a borrow: -64800
    // seconds gives day 0 and -64800, which becomes day -1 and 21600, or 06:00 on 1899-12-29.
    if (secondOfDay < 0) {
        secondOfDay += kSecondsPerDay;
        --dayNumber;
    }
    const sys_days day{days(kZeroDay + dayNumber)};
    const year_month_day ymd(day);
    // The range test ran before rounding, so the last half second of 9999 can still round up into
    // year 10000.
    if (static_cast<int>(ymd.year()) > 9999) return false;
    f.year = static_cast<int>(ymd.year());
    f.month = static_cast<int>(static_cast<unsigned>(ymd.month()));
    f.day = static_cast<int>(static_cast<unsigned>(ymd.day()));
    f.hour = static_cast<int>(secondOfDay / 3600);
    f.minute = static_cast<int>(secondOfDay / 60 % 60);
    f.second = static_cast<int>(secondOfDay % 60);
    f.dayOfWeek = static_cast<int>(weekday(day).c_encoding());
    // Counts from 0 on January 1; GetDayOfYear adds the 1.
    f.dayOfYear = static_cast<int>((day - sys_days(ymd.year() / January / 1)).count());
    return true;
}

// Status of a result from two operands: invalid wins over null, null over valid.
template <typename A, typename B>
int CombinedStatus(const A& a, const B& b) {
    if (a.m_status == A::invalid || b.m_status == B::invalid) return A::invalid;
    if (a.m_status == A::null || b.m_status == B::null) return A::null;
    return A::valid;
}

}  // namespace

// The parts are summed without range checks, so 25 hours is the same span as 1 day and 1 hour, and
// parts of mixed sign offset each other.
void COleDateTimeSpan::SetDateTimeSpan(LONG lDays, int nHours, int nMins, int nSecs) {
    m_span = lDays + (static_cast<double>(nHours) * 3600 + nMins * 60.0 + nSecs) / kSecondsPerDay;
    m_status = valid;
}

// The part getters all start from this rounded total, so they agree with one another even when
// m_span is not an exact number of seconds. Parts of a negative span are negative: -1.25 days is
// -108000 seconds, read as -1 day and -6 hours.
long long COleDateTimeSpan::TotalSeconds() const { return std::llround(m_span * kSecondsPerDay); }

LONG COleDateTimeSpan::GetDays() const { return static_cast<LONG>(TotalSeconds() / kSecondsPerDay); }
LONG COleDateTimeSpan::GetHours() const { return static_cast<LONG>(TotalSeconds() / 3600 % 24); }
LONG COleDateTimeSpan::GetMinutes() const { return static_cast<LONG>(TotalSeconds() / 60 % 60); }
LONG COleDateTimeSpan::GetSeconds() const { return static_cast<LONG>(TotalSeconds() % 60); }

COleDateTimeSpan COleDateTimeSpan::operator+(const COleDateTimeSpan& other) const {
    COleDateTimeSpan result(m_span + other.m_span);
    result.m_status = static_cast<DateTimeSpanStatus>(CombinedStatus(*this, other));
    if (result.m_status != valid) result.m_span = 0;
    return result;
}

COleDateTimeSpan COleDateTimeSpan::operator-(const COleDateTimeSpan& other) const { return *this + -other; }

COleDateTimeSpan COleDateTimeSpan::operator-() const {
    COleDateTimeSpan result(-m_span);
    // The constructor set its own status, so the operand's is copied back; otherwise negating a
    // null or invalid span would lose that state, and subtraction relies on it.
    result.m_status = m_status;
    return result;
}

// Milliseconds and the day of the week are not taken over.
COleDateTime::COleDateTime(const SYSTEMTIME& systimeSrc) {
    SetDateTime(systimeSrc.wYear, systimeSrc.wMonth, systimeSrc.wDay, systimeSrc.wHour, systimeSrc.wMinute,
                systimeSrc.wSecond);
}

// The date holds local time, as broken down by localtime_r; tm counts years from 1900 and months
// from 0, hence the two offsets.
COleDateTime::COleDateTime(time_t timeSrc) {
    tm local{};
    if (::localtime_r(&timeSrc, &local))
        SetDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                    local.tm_sec);
    else
        m_status = invalid;
}

COleDateTime COleDateTime::GetCurrentTime() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    return COleDateTime(now);
}

// Returns 0 on success and 1 on failure, when the date becomes invalid with a zero value.
int COleDateTime::SetDateTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec) {
    const year_month_day date{year(nYear), month(static_cast<unsigned>(nMonth)),
                              day(static_cast<unsigned>(nDay))};
    // The int ranges are tested besides date.ok() because chrono's month and day need not hold
    // values above 255: an input of 257 could otherwise come out as a valid one. date.ok() then
    // rejects days the month lacks, such as February 30.
    const bool ok = nYear >= 100 && nYear <= 9999 && nMonth >= 1 && nMonth <= 12 && nDay >= 1 && nDay <= 31 &&
                    date.ok() && nHour >= 0 && nHour <= 23 && nMin >= 0 && nMin <= 59 && nSec >= 0 &&
                    nSec <= 59;
    if (!ok) {
        m_dt = 0;
        m_status = invalid;
        return 1;
    }
    // Moves the count from 1970 to the zero date: 1970-01-01 gives 0 + 25569, and 1899-12-29 gives
    // -25570 + 25569 = -1. With 06:00 added the latter is -0.75, stored as -1.25.
    const double dayNumber = (sys_days(date).time_since_epoch().count() - kZeroDay);
    const double time = (nHour * 3600.0 + nMin * 60.0 + nSec) / kSecondsPerDay;
    m_dt = DateOfLinear(dayNumber + time);
    m_status = valid;
    return 0;
}

// Only ever turns the status to invalid; it does not make an invalid date valid again.
void COleDateTime::CheckRange() {
    if (!std::isfinite(m_dt) || !LinearInRange(LinearOf(m_dt))) m_status = invalid;
}

namespace {

// A field of a valid date, else AFX_OLE_DATETIME_ERROR.
int DateField(const COleDateTime& date, int px::TimeFields::*field, int offset) {
    px::TimeFields f;
    if (date.GetStatus() != COleDateTime::valid || !FieldsOf(date.m_dt, f)) return AFX_OLE_DATETIME_ERROR;
    return f.*field + offset;
}

}  // namespace

int COleDateTime::GetYear() const { return DateField(*this, &px::TimeFields::year, 0); }
int COleDateTime::GetMonth() const { return DateField(*this, &px::TimeFields::month, 0); }
int COleDateTime::GetDay() const { return DateField(*this, &px::TimeFields::day, 0); }
int COleDateTime::GetHour() const { return DateField(*this, &px::TimeFields::hour, 0); }
int COleDateTime::GetMinute() const { return DateField(*this, &px::TimeFields::minute, 0); }
int COleDateTime::GetSecond() const { return DateField(*this, &px::TimeFields::second, 0); }
int COleDateTime::GetDayOfWeek() const { return DateField(*this, &px::TimeFields::dayOfWeek, 1); }
int COleDateTime::GetDayOfYear() const { return DateField(*this, &px::TimeFields::dayOfYear, 1); }

// On FALSE sysTime is left untouched. Milliseconds are zero because the fields were rounded to a
// second.
BOOL COleDateTime::GetAsSystemTime(SYSTEMTIME& sysTime) const {
    px::TimeFields f;
    if (m_status != valid || !FieldsOf(m_dt, f)) return FALSE;
    sysTime.wYear = static_cast<WORD>(f.year);
    sysTime.wMonth = static_cast<WORD>(f.month);
    sysTime.wDayOfWeek = static_cast<WORD>(f.dayOfWeek);
    sysTime.wDay = static_cast<WORD>(f.day);
    sysTime.wHour = static_cast<WORD>(f.hour);
    sysTime.wMinute = static_cast<WORD>(f.minute);
    sysTime.wSecond = static_cast<WORD>(f.second);
    sysTime.wMilliseconds = 0;
    return TRUE;
}

// A null date gives an empty string and an invalid one a fixed text; a format that FormatTime
// gives no result for also ends as an empty string.
CString COleDateTime::Format(LPCTSTR lpszFormat) const {
    if (m_status == null) return CString();
    px::TimeFields f;
    if (m_status != valid || !FieldsOf(m_dt, f)) return CString(L"Invalid DateTime");
    const auto text = px::FormatTime(lpszFormat ? lpszFormat : L"", f);
    return text ? CString(*text) : CString();
}

COleDateTime COleDateTime::operator+(const COleDateTimeSpan& span) const {
    COleDateTime result;
    result.m_status = static_cast<DateTimeStatus>(CombinedStatus(*this, span));
    if (result.m_status == valid) {
        // The sum is made on the straight line: -1.25 plus half a day is -0.75 + 0.5 = -0.25,
        // stored as -1.75, 18:00 of the same day. Adding to the stored double would give -0.75.
        result.m_dt = DateOfLinear(LinearOf(m_dt) + span.m_span);
        result.CheckRange();
    }
    return result;
}

COleDateTime COleDateTime::operator-(const COleDateTimeSpan& span) const { return *this + -span; }

COleDateTimeSpan COleDateTime::operator-(const COleDateTime& other) const {
    COleDateTimeSpan result;
    result.m_status = static_cast<COleDateTimeSpan::DateTimeSpanStatus>(CombinedStatus(*this, other));
    if (result.m_status == COleDateTimeSpan::valid) result.m_span = LinearOf(m_dt) - LinearOf(other.m_dt);
    return result;
}

// Two null dates are equal, as are two invalid ones, whatever numbers they hold.
bool COleDateTime::operator==(const COleDateTime& other) const {
    return m_status == other.m_status && (m_status != valid || LinearOf(m_dt) == LinearOf(other.m_dt));
}

// Stored doubles would order wrongly before the zero date: -1.75 is 18:00 and -1.25 is 06:00 of
// the same day.
bool COleDateTime::operator<(const COleDateTime& other) const {
    return LinearOf(m_dt) < LinearOf(other.m_dt);
}
