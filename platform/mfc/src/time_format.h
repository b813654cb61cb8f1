// The strftime-style formatter behind CTime::Format and COleDateTime::Format, with the C
// locale's names and the date forms of a Windows build, so that results do not depend on the
// process's locale.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace px {

struct TimeFields {
    int year = 0;          // full year
    int month = 1;         // 1-12
    int day = 1;           // 1-31
    int hour = 0;          // 0-23
    int minute = 0;        // 0-59
    int second = 0;        // 0-59
    int dayOfWeek = 0;     // 0 = Sunday
    int dayOfYear = 0;     // 0 = 1 January
    long utcOffset = 0;    // seconds east of UTC, for %z
    std::string zoneName;  // for %Z; empty when the value has no time zone
    bool hasZone = false;
};

// nullopt when the format holds a field that is not one of those documented in afx_time.h.
std::optional<std::wstring> FormatTime(std::wstring_view format, const TimeFields& fields);

}  // namespace px
