// Calendar times without a time zone, as the camera's texts carry them: seconds counted
// from 1970-01-01 00:00:00 of the camera's own local calendar.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace camsim {

struct CivilTime {
    int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};

int64_t ToSeconds(const CivilTime& time);
CivilTime FromSeconds(int64_t seconds);

// "YYYY-MM-DD HH:MM:SS"
std::optional<CivilTime> ParseDateTime(std::string_view text);
std::string FormatDateTime(const CivilTime& time);
// "YYYY-MM-DD"
std::string FormatDate(const CivilTime& time);

}  // namespace camsim
