// The two device commands that find recordings on a camera's memory card, for every program
// that asks: get_record_date (115), the days that hold recordings, and get_record_file_list
// (116), the recordings of one day. Requests are printed here and replies read here; the
// exchange itself is the device library's NET_KEConfig, passed in by the caller.
//
// A reply counts only when it parses as JSON with "result" 0 and a "count" in range; of its
// entries only those that read completely count (a date that is no calendar day, a name that
// does not follow the card's pattern, is passed over).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "wintypes.h"

namespace record_queries {

// The reply buffers the senders give the library.
constexpr int kRecordDateReplySize = 4096;
constexpr int kRecordFileListReplySize = 102400;

// "user" and "pwd" go empty when their system code page bytes with the terminator need more
// than 32 and 64 bytes.
std::string RecordDateRequest(LPCWSTR user, LPCWSTR password);
// The day's recordings, from "YYYY-MM-DD 00:00:00" to "YYYY-MM-DD 23:59:59" (the numbers as
// given, so an unknown day of -1 parts is sent as such).
std::string RecordFileListRequest(LPCWSTR user, LPCWSTR password, int year, int month, int day);

struct RecordDate {
    int year = 0;
    int month = 0;
    int day = 0;
    bool operator==(const RecordDate&) const = default;
};
// "count" 1-254 and each "date[i]" a "YYYY-MM-DD" calendar day.
std::vector<RecordDate> ParseRecordDateReply(const char* reply, size_t length);

// One recording of the card, named "YYYYMMDD_HHMMSS_<seconds>_<kind>_n.avi".
struct CardRecording {
    int date = 0;         // yyyymmdd, a calendar day
    int startSecond = 0;  // of that day, 0-86399
    int seconds = 0;      // the length, 1-86400
    int kind = 0;         // the recording kind (1 motion, 3 alarm input, else normal)
    bool operator==(const CardRecording&) const = default;
};
// "count" 1-65534 and each "name[i]" a name of the card's pattern.
std::vector<CardRecording> ParseRecordFileListReply(const char* reply, size_t length);
// One name of the card's pattern; false, `recording` unchanged, for anything else.
bool ParseCardRecordingName(const char* name, CardRecording& recording);

// NET_KEConfig's shape: the device id, the request, the reply buffer and the bytes it may fill.
using DeviceCommand = bool (*)(int deviceId, const char* request, char* reply, int replySize);

// The exchanges: a zeroed buffer of the reply size of which the library may fill all but the
// last byte, so the reply is read within what arrived. Nothing when no reply came or it did not
// count.
std::vector<RecordDate> QueryRecordDates(DeviceCommand send, int deviceId, LPCWSTR user, LPCWSTR password);
std::vector<CardRecording> QueryRecordFileList(DeviceCommand send, int deviceId, LPCWSTR user,
                                               LPCWSTR password, int year, int month, int day);

}  // namespace record_queries
