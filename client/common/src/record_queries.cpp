/*
 * Builds the JSON requests for a device's recording dates and recording files, sends them through
 * a function the caller supplies, and turns the replies into checked entries. A query runs request
 * builder, Exchange and reply parser in that order. Both parsers share ReadEntries, which checks
 * the reply's frame and hands each entry's text to a parse function. A failed exchange gives an
 * empty reply and so an empty list, which a caller cannot tell from a device without recordings.
 */
#include "common/record_queries.h"

#include <cjson/cJSON.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "common/helpers.h"
#include "common/record_names.h"

namespace record_queries {

namespace {

using Json = std::unique_ptr<cJSON, decltype(&cJSON_Delete)>;

// Both sizes include the terminator, leaving 31 bytes for the user and 63 for the password.
constexpr int kUserBytes = 32;
constexpr int kPasswordBytes = 64;

// The text in the system code page, or empty when it does not fit `size` bytes with its
// terminator.
std::string FieldText(LPCWSTR text, int size) {
    std::string buffer(static_cast<size_t>(size), '\0');
    if (!WideToAnsi(buffer.data(), size, text)) return {};
    // Going through c_str() cuts the string at the first zero byte, so the unused rest of the
    // buffer does not become part of it.
    return buffer.c_str();
}

Json RequestOf(const char* pro, int cmd, LPCWSTR user, LPCWSTR password) {
    Json request(cJSON_CreateObject(), cJSON_Delete);
    cJSON_AddStringToObject(request.get(), "pro", pro);
    cJSON_AddNumberToObject(request.get(), "cmd", cmd);
    // A name that does not fit is sent as an empty string rather than cut short; the password
    // below is treated alike.
    cJSON_AddStringToObject(request.get(), "user", FieldText(user, kUserBytes).c_str());
    cJSON_AddStringToObject(request.get(), "pwd", FieldText(password, kPasswordBytes).c_str());
    return request;
}

std::string Printed(const Json& request) {
    char* text = cJSON_PrintUnformatted(request.get());
    std::string printed = text != nullptr ? text : "";
    // The printed text is allocated by cJSON and must go back through its own free function, after
    // the copy above.
    cJSON_free(text);
    return printed;
}

// The reply's entries "<prefix>[i]" for i below its count that `parse` reads, when the reply
// counts at all: "result" 0 and a whole "count" from 1 to `maxCount`.
template <typename Entry>
std::vector<Entry> ReadEntries(const char* reply, size_t length, const char* prefix, int maxCount,
                               bool (*parse)(const char* text, Entry& entry)) {
    std::vector<Entry> entries;
    if (reply == nullptr) return entries;
    // strnlen stops at a terminator within `length`, so neither a missing terminator nor bytes
    // behind one reach the parser. A failed parse leaves a null root, which the object check turns
    // away.
    const Json root(cJSON_ParseWithLength(reply, strnlen(reply, length)), cJSON_Delete);
    if (!cJSON_IsObject(root.get())) return entries;
    const cJSON* result = cJSON_GetObjectItemCaseSensitive(root.get(), "result");
    const cJSON* count = cJSON_GetObjectItemCaseSensitive(root.get(), "count");
    if (!cJSON_IsNumber(result) || result->valuedouble != 0 || !cJSON_IsNumber(count)) return entries;
    const double counted = count->valuedouble;
    // The range is tested on the double before the cast, since casting a huge value to int is
    // undefined. Written as a negation, the test also refuses NaN; a count such as 2.5 fails the
    // second comparison.
    if (!(counted >= 1 && counted <= maxCount) || counted != static_cast<int>(counted)) return entries;
    char name[32];
    for (int i = 0; i < static_cast<int>(counted); ++i) {
        std::snprintf(name, sizeof(name), "%s[%d]", prefix, i);
        // The index is part of the member's name: the reply has flat members called "date[0]",
        // "date[1]" and so on, not an array.
        const cJSON* item = cJSON_GetObjectItemCaseSensitive(root.get(), name);
        Entry entry;
        // A missing or malformed entry is left out and the loop goes on, so the list can be
        // shorter than the count.
        if (cJSON_IsString(item) && item->valuestring != nullptr && parse(item->valuestring, entry))
            entries.push_back(entry);
    }
    return entries;
}

// `width` digits at `text`; false when any is not a digit.
bool DigitsAt(const char*& text, int width, int& value) {
    value = 0;
    for (int i = 0; i < width; ++i, ++text) {
        // The terminator is no digit either, so a short text stops here and is not read past its
        // end.
        if (*text < '0' || *text > '9') return false;
        value = value * 10 + (*text - '0');
    }
    return true;
}

// One to `maxDigits` digits at `text`, then `separator`.
bool NumberAt(const char*& text, int maxDigits, char separator, int& value) {
    value = 0;
    int digits = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        // The digit limit also guards the int below: the callers allow at most nine digits, and
        // 999999999 still fits.
        if (++digits > maxDigits) return false;
        value = value * 10 + (*text - '0');
    }
    return digits > 0 && *text++ == separator;
}

bool ParseDate(const char* text, RecordDate& date) {
    RecordDate parsed;
    // The conditions run from left to right and each moves `text` on, so their order is the format
    // itself. The final test refuses anything after the day.
    if (!DigitsAt(text, 4, parsed.year) || *text++ != '-' || !DigitsAt(text, 2, parsed.month) ||
        *text++ != '-' || !DigitsAt(text, 2, parsed.day) || *text != '\0')
        return false;
    if (!record_names::IsCalendarDate(parsed.year, parsed.month, parsed.day)) return false;
    // `date` is written only after all checks, so a refused text leaves the caller's value alone.
    date = parsed;
    return true;
}

}  // namespace

std::string RecordDateRequest(LPCWSTR user, LPCWSTR password) {
    return Printed(RequestOf("get_record_date", 115, user, password));
}

std::string RecordFileListRequest(LPCWSTR user, LPCWSTR password, int year, int month, int day) {
    Json request = RequestOf("get_record_file_list", 116, user, password);
    char text[64];
    // The two times span the whole day, both ends included. cJSON copies the string it is given,
    // so `text` can be reused for the end time.
    std::snprintf(text, sizeof(text), "%04d-%02d-%02d 00:00:00", year, month, day);
    cJSON_AddStringToObject(request.get(), "start_time", text);
    std::snprintf(text, sizeof(text), "%04d-%02d-%02d 23:59:59", year, month, day);
    cJSON_AddStringToObject(request.get(), "end_time", text);
    return Printed(request);
}

std::vector<RecordDate> ParseRecordDateReply(const char* reply, size_t length) {
    return ReadEntries<RecordDate>(reply, length, "date", 254, &ParseDate);
}

// Reads names such as "20240305_102030_600_1_n.avi": date, start time, length in seconds, kind and
// a fixed ending. This one gives date 20240305, start second 10 * 3600 + 20 * 60 + 30 = 37230,
// length 600 and kind 1. On failure `recording` stays unchanged.
bool ParseCardRecordingName(const char* name, CardRecording& recording) {
    if (name == nullptr) return false;
    const char* text = name;
    int date = 0, hhmmss = 0, seconds = 0, kind = 0;
    if (!DigitsAt(text, 8, date) || *text++ != '_' || !DigitsAt(text, 6, hhmmss) || *text++ != '_' ||
        !NumberAt(text, 5, '_', seconds) || !NumberAt(text, 9, '_', kind) || std::strcmp(text, "n.avi") != 0)
        return false;
    const int hour = hhmmss / 10000, minute = hhmmss / 100 % 100, second = hhmmss % 100;
    // The length is 1 second to a full day of 86400. Start and length are not checked together, so
    // a recording may run past midnight.
    if (!record_names::IsCalendarDate(date / 10000, date / 100 % 100, date % 100) || hour > 23 ||
        minute > 59 || second > 59 || seconds < 1 || seconds > 86400)
        return false;
    recording = CardRecording{date, hour * 3600 + minute * 60 + second, seconds, kind};
    return true;
}

std::vector<CardRecording> ParseRecordFileListReply(const char* reply, size_t length) {
    return ReadEntries<CardRecording>(reply, length, "name", 65534, &ParseCardRecordingName);
}

namespace {

// The reply of one exchange within the bytes the library was allowed to fill; empty without one.
std::string Exchange(DeviceCommand send, int deviceId, const std::string& request, int replySize) {
    std::vector<char> reply(static_cast<size_t>(replySize), '\0');
    // Offering one byte less than the buffer holds keeps its last byte zero.
    if (send == nullptr || !send(deviceId, request.c_str(), reply.data(), replySize - 1)) return {};
    return std::string(reply.data(), strnlen(reply.data(), static_cast<size_t>(replySize - 1)));
}

}  // namespace

std::vector<RecordDate> QueryRecordDates(DeviceCommand send, int deviceId, LPCWSTR user, LPCWSTR password) {
    // The request is a temporary that lives until Exchange returns, so `send` must not keep the
    // pointer it receives.
    const std::string reply =
        Exchange(send, deviceId, RecordDateRequest(user, password), kRecordDateReplySize);
    return ParseRecordDateReply(reply.data(), reply.size());
}

std::vector<CardRecording> QueryRecordFileList(DeviceCommand send, int deviceId, LPCWSTR user,
                                               LPCWSTR password, int year, int month, int day) {
    const std::string reply = Exchange(
        send, deviceId, RecordFileListRequest(user, password, year, month, day), kRecordFileListReplySize);
    return ParseRecordFileListReply(reply.data(), reply.size());
}

}  // namespace record_queries
