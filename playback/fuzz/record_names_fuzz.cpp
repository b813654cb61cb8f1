// Fuzz target of the names the local search reads: the input as UTF-8 text is a file name (the
// recording's time, the camera filter against a camera named and UID'd by its halves) and a day
// folder's name. What is read is a calendar day or time, and nothing reads past the name.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "codepage.h"
#include "common/record_names.h"
#include "record_search.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::wstring name = px::FromUtf8(std::string(reinterpret_cast<const char*>(data), size));
    if (const auto time = record_names::ParseRecordTime(name)) {
        const int day = record_names::DayOfTime(*time);
        if (!record_names::IsCalendarDate(day / 10000, day / 100 % 100, day % 100)) std::abort();
        if (record_names::SecondOfDay(*time) < 0 || record_names::SecondOfDay(*time) > 86399) std::abort();
    }
    if (const auto day = ParseDayFolder(name))
        if (!record_names::IsCalendarDate(*day / 10000, *day / 100 % 100, *day % 100)) std::abort();
    const std::wstring_view text(name);
    const std::wstring_view camera = text.substr(0, text.size() / 2);
    MatchDeviceName(text, camera, text.substr(text.size() / 2));
    MatchDeviceName(text, L"", L"");
    return 0;
}
