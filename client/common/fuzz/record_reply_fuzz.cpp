// Fuzz target of the memory card's record replies: the input, unterminated, as a reply to
// get_record_date and to get_record_file_list. Only whole entries count: every date is a
// calendar day, every recording's fields lie in their ranges, and no count is exceeded.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "common/record_names.h"
#include "common/record_queries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A copy of exactly the input's bytes, so reading past them is caught.
    const std::vector<char> reply(data, data + size);
    const auto dates = record_queries::ParseRecordDateReply(reply.data(), reply.size());
    if (dates.size() > 254) std::abort();
    for (const auto& date : dates)
        if (!record_names::IsCalendarDate(date.year, date.month, date.day)) std::abort();
    const auto recordings = record_queries::ParseRecordFileListReply(reply.data(), reply.size());
    if (recordings.size() > 65534) std::abort();
    for (const auto& recording : recordings) {
        if (!record_names::IsCalendarDate(recording.date / 10000, recording.date / 100 % 100,
                                          recording.date % 100))
            std::abort();
        if (recording.startSecond < 0 || recording.startSecond > 86399) std::abort();
        if (recording.seconds < 1 || recording.seconds > 86400) std::abort();
    }
    return 0;
}
