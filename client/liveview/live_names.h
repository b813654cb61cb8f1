// The names the wall gives the files it makes: record files
// "X:\Record\<type>\<YYYY-MM-DD>\<name>(<uid>)_<YYYY_MM_DD_HH_MM_SS>.h265" and snapshots
// "<capture folder>\<YYYY-MM-DD>\<name>_<YYYY_MM_DD_HH_MM_SS>_<tick>.jpg". Camera names and UIDs
// come from operators and devices, so they are made safe as path components first: nothing they
// hold can climb out of the record or capture folder or split the file name into folders.
#pragma once

#include <string>
#include <string_view>

#include "core/device.h"
#include "winclock.h"

namespace liveview {

// The longest path (UTF-8 bytes) and file name (UTF-8 bytes) a record file or snapshot may get.
inline constexpr size_t kMaxPathBytes = 1022;
inline constexpr size_t kMaxFileNameBytes = 255;

// The record-type folder of a type code: 1 "Auto", 2 "Motion", 7 "Io", 9 "Manual", 10 "Normal",
// 11 "Alarm"; empty for every other code.
std::wstring_view RecordTypeFolder(int typeCode);

// The text as one path component: '\', '/', ':', NUL and other control characters become '_',
// and so does every dot of a run of two or more.
std::wstring SanitisePathComponent(std::wstring_view text);

// "%d-%02d-%02d" and "%02d_%02d_%02d_%02d_%02d_%02d" of a local time.
std::wstring DayFolderName(const SYSTEMTIME& time);
std::wstring TimeStamp(const SYSTEMTIME& time);

// The record file of a device on the drive: `name` is the device's name (a channel's parent's),
// `uid` its host or UID. Empty, with a log line, for a type code without folder or a path that
// cannot be made within the limits (names that do not fit are shortened by whole characters).
std::wstring MakeRecordPath(wchar_t drive, int typeCode, std::wstring_view name, std::wstring_view uid,
                            const SYSTEMTIME& time);

// The snapshot file in the capture folder (stored with or without its trailing backslash). Empty,
// with a log line, when the folder is empty or the path exceeds the limit.
std::wstring MakeSnapshotPath(std::wstring_view captureFolder, std::wstring_view name, const SYSTEMTIME& time,
                              unsigned tick);

// "<capture folder>\<YYYY-MM-DD>\": the folder a day's snapshots land in.
std::wstring SnapshotDayFolder(std::wstring_view captureFolder, const SYSTEMTIME& time);

// The playback program's one argument selecting a device: "-Soft-ID=<id>&CHANNEL=<number>" with a
// channel's parent id or a camera's own id; empty for other kinds and for none.
std::wstring PlaybackArgument(const CIDevice* device);

}  // namespace liveview
