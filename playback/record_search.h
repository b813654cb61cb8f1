// The record searches' work, away from any window: the pieces of one camera and day found on the
// local drives' record folders, and the pieces a memory card's list gives. Both may be run on
// a worker thread (search_worker.h): they touch files and the given values only.
//
// Local record folders are "X:\Record\<type>\<YYYY-MM-DD>\<name>(<uid>)_<YYYY_MM_DD_HH_MM_SS>.h265";
// the day searched and the day before are read.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "channel_timeline.h"
#include "common/device_info.h"
#include "common/record_names.h"
#include "common/record_queries.h"

// The day a search is for, as the query panel picked it: year, month and day, or unknown (its
// parts then read -1).
struct SearchDay {
    bool valid = false;
    int year = -1;
    int month = -1;
    int day = -1;

    static SearchDay Of(int year, int month, int day);
    record_names::DayNumber Number() const { return year * 10000 + month * 100 + day; }
};

// The record-type folder of a type index (1 "Auto", 2 "Motion", 7 "Io", 9 "Manual", 10 "Normal",
// 11 "Alarm"; none for the others) and the record-type code its pieces get.
struct RecordTypeFolder {
    const wchar_t* name = nullptr;
    int code = 0;
};
RecordTypeFolder TypeFolderOf(int typeIndex);
constexpr int kTypeIndexes = 12;

// A day folder's name: the number before the first "-" is the year, the one between the first
// and second "-" the month, the one after the last "-" the day, each of at most 9 digits; only
// a calendar day counts.
std::optional<record_names::DayNumber> ParseDayFolder(std::wstring_view name);

// Whether a record file's name is the camera's: the part before the name's last "(" holds the
// camera's name (without case), and a UID in that last "(...)" is the camera's (without case).
// A camera without a name takes every name whose UID, if it has one, is its own.
bool MatchDeviceName(std::wstring_view fileName, std::wstring_view cameraName, std::wstring_view cameraUid);

// The pieces of one type folder on one drive, in the order the folders and files are listed.
// Start: the name's time, else the file's birth time; end: the last write, or `nowWallMs` for a
// file a recorder is writing. Passed over: other cameras' files, links, FIFOs and anything not a
// regular ".h265" file, paths over 259 characters, files that end before the day or before
// they start, and files shorter than two seconds.
std::vector<RecordSegment> SearchLocalRecords(const DeviceInfo& camera, int channel, wchar_t drive,
                                              int typeIndex, const SearchDay& day, int64_t nowWallMs);
// Every fixed or network drive, every type folder.
std::vector<RecordSegment> SearchAllDrives(const DeviceInfo& camera, int channel, const SearchDay& day,
                                           int64_t nowWallMs);

// The pieces of a memory card's list for the day: a recording of the day from its start, one of
// the day before from 0; the end is not cut at midnight. Recordings of other days and pieces
// that end before they start are left out. Kind 1 gives code 2 (motion), 3 code 8 (I/O alarm),
// any other code 1 (auto).
std::vector<RecordSegment> CardPieces(const std::vector<record_queries::CardRecording>& recordings,
                                      const SearchDay& day);
