/*
 * Handles days as YYYYMMDD numbers and times as YYYYMMDDHHMMSS numbers, so comparing two of them
 * as integers compares them in time. Day arithmetic goes through a count of days since 1970 and
 * back. Times come either from a recording's file name or from the wall clock, and both routes end
 * in the same key layout.
 */
#include "common/record_names.h"

#include <algorithm>

#include "winclock.h"

namespace record_names {

namespace {

// FILETIME counts 100 ns from 1601-01-01, the wall clock ms from 1970-01-01.
constexpr int64_t kFileTimeOf1970 = 116444736000000000;

bool IsDigit(wchar_t ch) { return ch >= L'0' && ch <= L'9'; }

bool AllDigits(std::wstring_view text) { return std::all_of(text.begin(), text.end(), IsDigit); }

// Expects text already checked by AllDigits; the callers pass at most four digits, so the int
// cannot overflow.
int NumberOf(std::wstring_view digits) {
    int value = 0;
    for (wchar_t ch : digits) value = value * 10 + (ch - L'0');
    return value;
}

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
    // Indexed by month - 1, so the month must be 1 to 12 before this is called.
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Days since 1970-01-01 of a proleptic Gregorian date.
int64_t DaysFromCivil(int year, int month, int day) {
    // Years are counted from March, which puts the leap day at the end of the year; January and
    // February belong to the year before.
    year -= month <= 2 ? 1 : 0;
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int64_t yearOfEra = year - era * 400;
    // March becomes month 0 and February 11. The fraction yields the days before the month: April
    // is 1, and (153 + 2) / 5 = 31.
    const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // 400 years have 146097 days, and the offset makes 1970-01-01 day 0: era 4 gives 584388, the
    // day of era is 135080, and their sum is 719468.
    return era * 146097 + dayOfEra - 719468;
}

// The inverse of DaysFromCivil.
DayNumber CivilFromDays(int64_t days) {
    days += 719468;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int64_t dayOfEra = days - era * 146097;
    // Takes the leap days out before dividing by 365. On the last day of an era, 146096 - 100 + 4
    // - 1 = 145999, which gives year 399 and not 400.
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t shifted = (5 * dayOfYear + 2) / 153;
    const int day = static_cast<int>(dayOfYear - (153 * shifted + 2) / 5 + 1);
    const int month = static_cast<int>(shifted < 10 ? shifted + 3 : shifted - 9);
    const int year = static_cast<int>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
    return year * 10000 + month * 100 + day;
}

int64_t DaysFromNumber(DayNumber day) { return DaysFromCivil(day / 10000, day / 100 % 100, day % 100); }

// "YYYY_MM_DD_HH_MM_SS" at `text`'s start, with numbers that make a time.
std::optional<TimeKey> TimeAt(std::wstring_view text) {
    static constexpr size_t kLength = 19;
    if (text.size() < kLength) return std::nullopt;
    for (size_t i : {4u, 7u, 10u, 13u, 16u})
        if (text[i] != L'_') return std::nullopt;
    const std::wstring_view parts[] = {text.substr(0, 4),  text.substr(5, 2),  text.substr(8, 2),
                                       text.substr(11, 2), text.substr(14, 2), text.substr(17, 2)};
    for (std::wstring_view part : parts)
        if (!AllDigits(part)) return std::nullopt;
    const int year = NumberOf(parts[0]), month = NumberOf(parts[1]), day = NumberOf(parts[2]);
    const int hour = NumberOf(parts[3]), minute = NumberOf(parts[4]), second = NumberOf(parts[5]);
    if (!IsCalendarDate(year, month, day) || hour > 23 || minute > 59 || second > 59) return std::nullopt;
    // 2024_03_05_10_20_30 becomes 20240305102030; the arithmetic starts from a TimeKey because the
    // result exceeds 32 bits.
    return ((TimeKey{year} * 100 + month) * 100 + day) * 1000000 + hour * 10000 + minute * 100 + second;
}

}  // namespace

// The month is checked before DaysInMonth uses it as an index, so the order of the conditions
// matters.
bool IsCalendarDate(int year, int month, int day) {
    return year >= 1 && month >= 1 && month <= 12 && day >= 1 && day <= DaysInMonth(year, month);
}

int DaysBetween(DayNumber earlier, DayNumber later) {
    return static_cast<int>(DaysFromNumber(later) - DaysFromNumber(earlier));
}

DayNumber AddDays(DayNumber day, int days) { return CivilFromDays(DaysFromNumber(day) + days); }

std::optional<TimeKey> ParseRecordTime(std::wstring_view fileName) {
    const size_t dot = fileName.rfind(L'.');
    const std::wstring_view stem = dot == std::wstring_view::npos ? fileName : fileName.substr(0, dot);
    // Searching backwards makes the last time in the name win. The test comes before the
    // decrement, so an empty stem ends the loop at once.
    for (size_t start = stem.size(); start-- > 0;) {
        // A start inside a run of digits is skipped, so a longer number is not cut down to its
        // last four digits and taken for a year.
        if (start > 0 && IsDigit(stem[start - 1])) continue;
        const auto time = TimeAt(stem.substr(start));
        if (time && (start + 19 == stem.size() || !IsDigit(stem[start + 19]))) return time;
    }
    return std::nullopt;
}

// Returns 0 when either conversion fails, a value no real date produces.
TimeKey LocalTimeKey(int64_t wallMs) {
    const int64_t value = wallMs * 10000 + kFileTimeOf1970;
    const FILETIME utc{static_cast<DWORD>(value & 0xFFFFFFFF), static_cast<DWORD>(value >> 32)};
    FILETIME local;
    SYSTEMTIME time{};
    if (!FileTimeToLocalFileTime(&utc, &local) || !FileTimeToSystemTime(&local, &time)) return 0;
    const DayNumber day = time.wYear * 10000 + time.wMonth * 100 + time.wDay;
    return TimeKey{day} * 1000000 + time.wHour * 10000 + time.wMinute * 100 + time.wSecond;
}

}  // namespace record_names
