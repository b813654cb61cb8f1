// The names the recorder gives its files and folders, read back by the programs that walk the
// record folders (Ostrel's disk clean-up, Brindle's local search): days as yyyymmdd numbers and
// the start time that a record file's name carries ("<name>(<uid>)_YYYY_MM_DD_HH_MM_SS.h265").
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace record_names {

// A calendar day as the number yyyymmdd, which orders as the days do.
using DayNumber = int;
// A local date and time as the number yyyymmddhhmmss.
using TimeKey = int64_t;

// Year 1 or later, month 1-12, and a day the month has (29 February only in leap years).
bool IsCalendarDate(int year, int month, int day);

// Calendar days from `earlier` to `later`; negative when `later` comes first. Both must be
// calendar dates.
int DaysBetween(DayNumber earlier, DayNumber later);
// The day `days` calendar days after `day` (before it when negative).
DayNumber AddDays(DayNumber day, int days);

// The recording's start time in a file name: the last "YYYY_MM_DD_HH_MM_SS" of valid numbers
// before the extension, so a record file, its AVI clip and the clip's numbered siblings
// ("..._04_18_48_1.avi") all give it.
std::optional<TimeKey> ParseRecordTime(std::wstring_view fileName);

// The local date and time at a wall-clock instant (ms since 1970 UTC); 0 when it has none.
TimeKey LocalTimeKey(int64_t wallMs);

inline DayNumber DayOfTime(TimeKey time) { return static_cast<DayNumber>(time / 1000000); }
// The second of the day of a time (0-86399).
inline int SecondOfDay(TimeKey time) {
    const int hhmmss = static_cast<int>(time % 1000000);
    return hhmmss / 10000 * 3600 + hhmmss / 100 % 100 * 60 + hhmmss % 100;
}

}  // namespace record_names
