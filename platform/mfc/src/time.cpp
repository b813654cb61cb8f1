/*
 * Converts between calendar fields, Win32 time structures and an instant held as seconds since
 * 1970, and turns that instant into text. Local fields pass through SYSTEMTIME, a local FILETIME
 * and a UTC FILETIME before they become seconds. An instant built from fields or from a FILETIME
 * is stored as -1 when it falls outside the valid range. The way back runs through GetLocalTm or
 * GetGmtTm, whose null result makes the field getters return 0 and the formatters return an empty
 * string.
 */
#include "afx_time.h"
#include "time_format.h"

namespace {

constexpr time_t kInvalidTime = -1;
constexpr time_t kLastTime = 32535215999;  // 3000-12-31 23:59:59 UTC

// 100-ns units between 1601-01-01 and 1970-01-01.
constexpr int64_t kUnixEpochInFileTime = 116444736000000000LL;

bool InRange(time_t time) { return time >= 0 && time <= kLastTime; }

// The high half is widened before the shift, since a 32-bit shift would lose it. High 1 and low 0
// give 4294967296.
int64_t FileTimeValue(const FILETIME& ft) {
    return static_cast<int64_t>((static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime);
}

// The instant of local fields, through the base layer's local-time rules; -1 when the fields
// name no time of the valid range.
time_t InstantOfLocal(const SYSTEMTIME& local) {
    FILETIME localFileTime, utcFileTime;
    // Impossible fields such as month 13 are rejected here, by the first conversion.
    if (!SystemTimeToFileTime(&local, &localFileTime) ||
        !LocalFileTimeToFileTime(&localFileTime, &utcFileTime))
        return kInvalidTime;
    const time_t time = static_cast<time_t>((FileTimeValue(utcFileTime) - kUnixEpochInFileTime) / 10000000);
    return InRange(time) ? time : kInvalidTime;
}

SYSTEMTIME SystemTimeOf(int year, int month, int day, int hour, int minute, int second) {
    // Out-of-range ints must not wrap into valid WORDs.
    const auto field = [](int value) {
        // A plain cast would turn month 65537 into 1. As 65535 it is no month at all, and the
        // conversion to a FILETIME fails.
        return static_cast<WORD>(value < 0 || value > 0xFFFF ? 0xFFFF : value);
    };
    SYSTEMTIME st;
    st.wYear = field(year);
    st.wMonth = field(month);
    st.wDay = field(day);
    st.wHour = field(hour);
    st.wMinute = field(minute);
    st.wSecond = field(second);
    return st;
}

px::TimeFields FieldsOf(const tm& t, bool withZone) {
    px::TimeFields f;
    // tm counts years from 1900 and months from 0, so 124 and 0 become 2024 and 1. The day of the
    // year stays zero-based, as TimeFields expects.
    f.year = t.tm_year + 1900;
    f.month = t.tm_mon + 1;
    f.day = t.tm_mday;
    f.hour = t.tm_hour;
    f.minute = t.tm_min;
    f.second = t.tm_sec;
    f.dayOfWeek = t.tm_wday;
    f.dayOfYear = t.tm_yday;
    f.hasZone = withZone;
    f.utcOffset = t.tm_gmtoff;
    if (withZone && t.tm_zone) f.zoneName = t.tm_zone;
    return f;
}

CString Formatted(LPCTSTR format, const tm* t, bool withZone) {
    // A null `t` stands for an invalid time, so callers can hand over the result of GetLocalTm or
    // GetGmtTm unchecked.
    if (!t || !format) return CString();
    const auto text = px::FormatTime(format, FieldsOf(*t, withZone));
    return text ? CString(*text) : CString();
}

// A field of the local time plus `offset`; 0 when the time is invalid.
int LocalField(const CTime& time, int tm::*field, int offset) {
    tm local{};
    return time.GetLocalTm(&local) ? local.*field + offset : 0;
}

}  // namespace

CTime::CTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec)
    : time_(InstantOfLocal(SystemTimeOf(nYear, nMonth, nDay, nHour, nMin, nSec))) {}

CTime::CTime(const SYSTEMTIME& st) : CTime(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond) {}

CTime::CTime(const FILETIME& ft) {
    const int64_t value = FileTimeValue(ft);
    // The comparison comes before the division because integer division rounds toward zero: half a
    // second before 1970 would otherwise become the valid time 0.
    const time_t time =
        value < kUnixEpochInFileTime ? kInvalidTime : (value - kUnixEpochInFileTime) / 10000000;
    time_ = InRange(time) ? time : kInvalidTime;
}

CTime CTime::GetCurrentTime() {
    const int64_t ms = px::CurrentClock().WallTime();
    // Rounds down for times before 1970 too: -1 ms gives (-1 - 999) / 1000 = -1, where a plain
    // division would give 0.
    return CTime(static_cast<time_t>(ms >= 0 ? ms / 1000 : (ms - 999) / 1000));
}

struct tm* CTime::GetLocalTm(struct tm* ptm) const {
    // Without the range test the invalid value -1 would convert to the last second before 1970.
    if (!ptm || !InRange(time_)) return nullptr;
    return ::localtime_r(&time_, ptm);
}

struct tm* CTime::GetGmtTm(struct tm* ptm) const {
    if (!ptm || !InRange(time_)) return nullptr;
    return ::gmtime_r(&time_, ptm);
}

BOOL CTime::GetAsSystemTime(SYSTEMTIME& timeDest) const {
    tm local{};
    // On failure timeDest keeps its old content.
    if (!GetLocalTm(&local)) return FALSE;
    timeDest = SystemTimeOf(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                            local.tm_min, local.tm_sec);
    // Both structures count weekdays from 0 for Sunday, unlike GetDayOfWeek, which starts at 1.
    timeDest.wDayOfWeek = static_cast<WORD>(local.tm_wday);
    timeDest.wMilliseconds = 0;
    return TRUE;
}

int CTime::GetYear() const { return LocalField(*this, &tm::tm_year, 1900); }
int CTime::GetMonth() const { return LocalField(*this, &tm::tm_mon, 1); }
int CTime::GetDay() const { return LocalField(*this, &tm::tm_mday, 0); }
// For hours, minutes and seconds 0 is also a real value, so the result alone does not reveal an
// invalid time.
int CTime::GetHour() const { return LocalField(*this, &tm::tm_hour, 0); }
int CTime::GetMinute() const { return LocalField(*this, &tm::tm_min, 0); }
int CTime::GetSecond() const { return LocalField(*this, &tm::tm_sec, 0); }
int CTime::GetDayOfWeek() const { return LocalField(*this, &tm::tm_wday, 1); }

CString CTime::Format(LPCTSTR pszFormat) const {
    tm local{};
    return Formatted(pszFormat, GetLocalTm(&local), true);
}

CString CTime::FormatGmt(LPCTSTR pszFormat) const {
    tm utc{};
    return Formatted(pszFormat, GetGmtTm(&utc), true);
}
