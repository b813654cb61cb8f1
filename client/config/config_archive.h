// The ".cfg" configuration file: selected files of the program folder packed with LZSS, and
// their unpacking into the program's "temp" folder with the manifest "temp\import.ini" for a
// later start to apply.
//
// Layout (integers little-endian): the signature "pvxnrkdcfg" and 14 zero bytes, a uint32 record
// count at offset 24, then records to the end of the file: a 136-byte name relative to the
// program folder (system code page, NUL-terminated, at most 126 characters), a uint64 packed
// size and the packed bytes.
//
// A record's name is taken on import only as relative plain components under temp; anything
// else ends the import before any of that record is written. Export and import report their
// failure as the warning text the dialog shows.
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

#include "lzss.h"

namespace config_archive {

constexpr char kSignature[] = "pvxnrkdcfg";
constexpr size_t kHeaderBytes = 28;
constexpr size_t kCountOffset = 24;
constexpr size_t kNameBytes = 136;
constexpr size_t kRecordHeaderBytes = kNameBytes + 8;
constexpr size_t kMaxNameChars = 126;

// PackFileRecord's results.
enum PackResult : int {
    kPacked = 0,
    kMissing = 1,         // nothing written
    kNoProgramPath = -1,  // the program folder's path does not fit 1023 bytes
    kCannotOpen = -2,
    kNameTooLong = -3,  // over kMaxNameChars: it would be cut
};

// Writes the record of the file `relative` ('\'-separated, system code page) of the program
// folder at the end of `output`.
int PackFileRecord(LzssEncoder& encoder, const std::string& relative, std::ostream& output);

// The name field of a record as an accepted relative name, or nothing: it must end with a NUL
// within kMaxNameChars + 1 bytes, be valid text, and consist of non-empty components other than
// "." and "..", without a drive, leading separator or control character.
bool ReadRecordName(const char (&field)[kNameBytes], std::string& name);

struct ExportChoice {
    bool alarms = true;   // "data\alarm.accdb"
    bool devices = true;  // "data\system data.accdb", "data\server data.accdb"
    bool maps = true;     // the visible files of "map"
    bool sounds = true;   // the ".wav" files of "sound"
};

using Progress = std::function<void(int percent)>;

// Writes the ".cfg" at the Windows path `path`; "" on success, else the warning (and the
// partial file is deleted).
std::string ExportConfig(LzssEncoder& encoder, const std::wstring& path, const ExportChoice& choice,
                         const Progress& progress);

// Unpacks the ".cfg" at `path` into "<program folder>temp\"; "" on success, else the warning.
// Each record moves the progress by 100 / count. Records written before a failure stay; the
// manifest then has no [FLAG] (a manifest of an earlier import is removed first).
std::string ImportConfig(const std::wstring& path, const Progress& progress);

// Appends ".cfg" to a chosen path that does not contain it anywhere.
std::wstring WithCfgExtension(const std::wstring& path);

}  // namespace config_archive
