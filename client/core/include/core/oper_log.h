// The operation log's store and query: records of the operator's actions in tbOperLog, with
// the local date packed as yyyymmdd and the local time as hhmmss.
#pragma once

#include <cstdint>
#include <vector>

#include "cstring.h"
#include "winclock.h"

// Type texts of the records (string ids).
constexpr UINT kLogTypeAdd = 154;
constexpr UINT kLogTypeModify = 155;
constexpr UINT kLogTypeDelete = 156;
constexpr UINT kLogTypeLogin = 157;
constexpr UINT kLogTypeExit = 158;
constexpr UINT kLogTypeRename = 187;

// Messages of the query's date and time check (string ids).
constexpr UINT kTextBadDateRange = 180;
constexpr UINT kTextBadTimeRange = 183;

struct OperLogRecord {
    int64_t time = 0;  // seconds since 1970, UTC
    CString user;
    CString type;
    CString detail;
};

// A stored record as the query gives it.
struct OperLogEntry {
    int id = 0;
    int date = 0;  // yyyymmdd
    int time = 0;  // hhmmss
    CString user;
    CString type;
    CString detail;
};

// year * 10000 + month * 100 + day, and hour * 10000 + minute * 100 + second; a part that is
// not a valid date or time counts as -1.
int PackLogDate(const SYSTEMTIME& date);
int PackLogTime(const SYSTEMTIME& time);

// A record is stored with its time in local date and time; a time that does not convert is
// stored as date 0 and time -10101 (every part -1).

// Stores the record; a record the store refuses is written to the log, so the operator's
// action is not lost without a trace.
BOOL StoreOperLog(const OperLogRecord& record);

// The log retention of the main window (at its creation and every 30 minutes): deletes the
// records older than `retentionDays` days before `now` (seconds since 1970, UTC). 0 days keeps
// every record; records whose time did not convert when stored are kept.
BOOL PurgeOldOperLogs(int retentionDays, int64_t now);

// The query of the log dialog: 0 when the range can be queried, else the message to show
// (kTextBadDateRange when the start date is after the end date, kTextBadTimeRange when on one
// day the start time is after the end time).
UINT CheckLogQueryRange(const SYSTEMTIME& startDate, const SYSTEMTIME& startTime, const SYSTEMTIME& endDate,
                        const SYSTEMTIME& endTime);
// The records from the start date and time to the end date and time, both included, in stored
// order.
BOOL QueryOperLogs(const SYSTEMTIME& startDate, const SYSTEMTIME& startTime, const SYSTEMTIME& endDate,
                   const SYSTEMTIME& endTime, std::vector<OperLogEntry>& entries);

// How the query list shows a record: the date "%d/%d/%d" and the time "hh:mm:ss".
CString FormatLogDate(int date);
CString FormatLogTime(int time);
