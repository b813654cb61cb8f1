// What the choosers show and accept, in Windows paths: the drives of the volume table, the
// folders and files of a folder, the file types of a filter, and where a typed path leads.
// A "location" is a folder's Windows path ("C:\" for a drive's root, "C:\rec" below it) or
// the empty text for the list of drives above all roots.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "wintypes.h"

namespace px::win::choosers {

struct Entry {
    std::wstring name;  // as listed: "cam1.h265", "rec", "C:\" for a drive
    std::wstring path;  // the Windows path
    bool folder = false;
    ULONGLONG size = 0;
};

// The roots of the drives that are there now ("C:\", "D:\" ...).
std::vector<std::wstring> DriveRoots();
// The drives, or the folders (and with `withFiles` the files matching `patterns`) of a folder;
// folders first, each group by name without case. Hidden entries are left out.
std::vector<Entry> List(const std::wstring& location, bool withFiles, const std::wstring& patterns);

// The folder above (the drives' list above a root).
std::wstring ParentOf(const std::wstring& location);
std::wstring Join(const std::wstring& folder, const std::wstring& name);
// The last name of a path ("C:\" for a root).
std::wstring NameOf(const std::wstring& path);
// The folders from the drive's root down to `location`.
std::vector<std::wstring> ChainOf(const std::wstring& location);

// A filter's pairs of description and patterns, from the double-0-ended list.
std::vector<std::pair<std::wstring, std::wstring>> ParseFilter(LPCWSTR filter);
// Whether `name` matches one of the ';'-separated patterns ('*' and '?', without case).
bool Matches(const std::wstring& name, const std::wstring& patterns);

// Where a path typed in a chooser leads: absolute ("D:\rec", "\rec" on the folder's drive, a
// native "/home/..."), or a name relative to `location`. `path` is the Windows path as the disk
// spells it; `outside` when it lies outside every volume (or names no place at all).
struct Resolved {
    std::wstring path;
    bool outside = false;
    bool exists = false;
    bool folder = false;
};
Resolved Resolve(const std::wstring& location, const std::wstring& typed);

// Names typed in a multi-select file name field: "\"a.h265\" \"b.h265\"" gives both; text
// without quotes is one name.
std::vector<std::wstring> SplitNames(const std::wstring& text);

}  // namespace px::win::choosers
