/*
 * Stores operation log records, deletes old ones and reads back those in a given range. Times come
 * in as seconds since 1970, are turned into local time and then packed into two decimal numbers,
 * one for the date and one for the time, which sort in time order. Queries pack their limits in
 * the same way, and the two format functions take the numbers apart again for display. The
 * database work itself goes through CSQLiteHelper.
 */
#include "core/oper_log.h"

#include <cstdlib>

#include "core/sqlite_helper.h"
#include "log.h"

namespace {

// A date or time none of whose parts could be read: every part -1.
constexpr int kUnreadable = -1 * 10000 + -1 * 100 + -1;
// Seconds from 1601-01-01 to 1970-01-01, and FILETIME ticks per second.
constexpr int64_t kEpochDifference = 11644473600LL;
constexpr int64_t kTicksPerSecond = 10000000LL;
constexpr int64_t kSecondsPerDay = 86400;

// 1900 is not a leap year, 2000 and 2024 are.
bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// The year starts at 1601 because FILETIME does. The month must be checked before it is used as an
// index into kDays.
bool IsValidDate(const SYSTEMTIME& date) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (date.wYear < 1601 || date.wMonth < 1 || date.wMonth > 12 || date.wDay < 1) return false;
    const int days = kDays[date.wMonth - 1] + (date.wMonth == 2 && IsLeapYear(date.wYear) ? 1 : 0);
    return date.wDay <= days;
}

bool IsValidTime(const SYSTEMTIME& time) { return time.wHour < 24 && time.wMinute < 60 && time.wSecond < 60; }

// Seconds since midnight, without a check of the parts: 01:02:03 gives 3723.
int TimeOfDay(const SYSTEMTIME& time) { return (time.wHour * 60 + time.wMinute) * 60 + time.wSecond; }

bool ToLocalTime(int64_t seconds, SYSTEMTIME& local) {
    // The upper limit keeps the sum and the multiplication below within 64 bits. Times before 1970
    // are refused.
    if (seconds < 0 || seconds > INT64_MAX / kTicksPerSecond - kEpochDifference) return false;
    const auto ticks = static_cast<uint64_t>((seconds + kEpochDifference) * kTicksPerSecond);
    // FILETIME holds the tick count as two 32-bit halves, the low one first.
    const FILETIME utc{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
    FILETIME localTime;
    // Windows applies the time zone offset in force now, not the one at the time being converted,
    // so a record from the other half of the year can come out an hour off the clock of that day.
    return FileTimeToLocalFileTime(&utc, &localTime) && FileTimeToSystemTime(&localTime, &local);
}

}  // namespace

// 7 March 2024 becomes 20240307, so comparing the numbers compares the dates. An invalid date
// becomes -10101, which is below each valid one.
int PackLogDate(const SYSTEMTIME& date) {
    return IsValidDate(date) ? date.wYear * 10000 + date.wMonth * 100 + date.wDay : kUnreadable;
}

// 09:05:30 becomes 90530. Midnight is 0, so an invalid time has to be negative to stay distinct
// from it.
int PackLogTime(const SYSTEMTIME& time) {
    return IsValidTime(time) ? time.wHour * 10000 + time.wMinute * 100 + time.wSecond : kUnreadable;
}

// A record whose time cannot be converted is still stored, with date 0 and the unreadable time, so
// the operation itself is not lost.
BOOL StoreOperLog(const OperLogRecord& record) {
    SYSTEMTIME local;
    const bool converted = ToLocalTime(record.time, local);
    if (CSQLiteHelper::AddOperLog(converted ? PackLogDate(local) : 0,
                                  converted ? PackLogTime(local) : kUnreadable, record.user, record.type,
                                  record.detail))
        return TRUE;
    Log("Operation log not stored: %S %S %S", record.user.GetString(), record.type.GetString(),
        record.detail.GetString());
    return FALSE;
}

// A retention of zero or less means keep everything and counts as success. If the cut-off cannot
// be converted, nothing is deleted.
BOOL PurgeOldOperLogs(int retentionDays, int64_t now) {
    if (retentionDays <= 0) return TRUE;
    SYSTEMTIME cutOff;
    // The days are widened before the multiplication: in 32 bits the product would overflow from
    // 24856 days on.
    if (!ToLocalTime(now - static_cast<int64_t>(retentionDays) * kSecondsPerDay, cutOff)) return FALSE;
    return CSQLiteHelper::DeleteOperLogsBefore(PackLogDate(cutOff), PackLogTime(cutOff));
}

// Returns 0 for a usable range, otherwise the id of the text to show. The times matter only when
// both dates are the same: from 22:00 on one day to 06:00 on the next is in order.
UINT CheckLogQueryRange(const SYSTEMTIME& startDate, const SYSTEMTIME& startTime, const SYSTEMTIME& endDate,
                        const SYSTEMTIME& endTime) {
    const int first = PackLogDate(startDate);
    const int last = PackLogDate(endDate);
    if (first > last) return kTextBadDateRange;
    if (first == last && TimeOfDay(startTime) > TimeOfDay(endTime)) return kTextBadTimeRange;
    return 0;
}

// The old entries are cleared first, so a failed query leaves an empty list and not the previous
// result.
BOOL QueryOperLogs(const SYSTEMTIME& startDate, const SYSTEMTIME& startTime, const SYSTEMTIME& endDate,
                   const SYSTEMTIME& endTime, std::vector<OperLogEntry>& entries) {
    entries.clear();
    ZUSqlite3Record record;
    if (!CSQLiteHelper::GetOperLogs(record, PackLogDate(startDate), PackLogTime(startTime),
                                    PackLogDate(endDate), PackLogTime(endTime)))
        return FALSE;
    for (record.MoveFirst(); !record.IsEnd(); record.MoveNext())
        entries.push_back(OperLogEntry{std::atoi(record.GetField("ID")), std::atoi(record.GetField("fdDate")),
                                       std::atoi(record.GetField("fdTime")),
                                       CString(record.GetField("fdUser")), CString(record.GetField("fdType")),
                                       CString(record.GetField("fdExpandData"))});
    return TRUE;
}

// 20240307 gives "2024/3/7", without leading zeros. Division rounds towards zero, so the
// unreadable value -10101 gives -1 for each part.
CString FormatLogDate(int date) {
    CString text;
    text.Format(L"%d/%d/%d", date / 10000, date / 100 % 100, date % 100);
    return text;
}

// The packed number has lost its leading zero, and the two-digit format puts it back: 90530 gives
// "09:05:30".
CString FormatLogTime(int time) {
    CString text;
    text.Format(L"%02d:%02d:%02d", time / 10000, time / 100 % 100, time % 100);
    return text;
}
