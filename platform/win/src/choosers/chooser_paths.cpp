/*
 * Supplies a file chooser with folder listings, parent chains, filter pairs and resolved paths.
 * Locations are Windows paths with backslashes, and the empty string stands for the level above
 * the drives, so listing it gives the drive roots. ParentOf steps up from a root to that empty
 * level, where ChainOf stops. ParseFilter yields pattern strings in the form that List hands to
 * Matches, and Resolve turns typed text into one path before looking it up on disk.
 */
#include "chooser_paths.h"

#include <algorithm>
#include <cwctype>

#include "codepage.h"
#include "fileapi.h"
#include "volumes.h"

namespace px::win::choosers {
namespace {

bool IsRoot(const std::wstring& path) { return path.size() == 3 && path[1] == L':' && path[2] == L'\\'; }

bool IsDriveAbsolute(const std::wstring& path) {
    return path.size() >= 3 && std::iswalpha(path[0]) && path[1] == L':' &&
           (path[2] == L'\\' || path[2] == L'/');
}

std::wstring Trim(const std::wstring& text) {
    const auto first = text.find_first_not_of(L" \t");
    if (first == std::wstring::npos) return L"";
    const auto last = text.find_last_not_of(L" \t");
    return text.substr(first, last - first + 1);
}

// Ignores case. On a mismatch the last '*' takes one more character and matching restarts just
// behind it: for "ab.txt" and "*.txt" the star takes nothing, then "a", then "ab", after which
// ".txt" fits. The whole name must match, not just a part.
bool MatchOne(const wchar_t* name, const wchar_t* pattern) {
    // Iterative glob with one backtrack point for the last '*'.
    const wchar_t* star = nullptr;
    const wchar_t* resume = nullptr;
    while (*name) {
        if (*pattern == L'*') {
            star = pattern++;
            resume = name;
        } else if (*pattern == L'?' || (*pattern && std::towlower(*pattern) == std::towlower(*name))) {
            ++pattern;
            ++name;
        } else if (star) {
            pattern = star + 1;
            name = ++resume;
        } else {
            return false;
        }
    }
    while (*pattern == L'*') ++pattern;
    // The name is used up here, so the pattern fits only if nothing but stars was left of it.
    return *pattern == 0;
}

}  // namespace

std::vector<std::wstring> DriveRoots() {
    std::vector<std::wstring> roots;
    // Bit 0 is drive A: a mask of 5 gives "A:\" and "C:\".
    const DWORD drives = GetLogicalDrives();
    for (int i = 0; i < 26; ++i)
        if (drives & (1u << i)) roots.push_back(std::wstring{static_cast<wchar_t>(L'A' + i), L':', L'\\'});
    return roots;
}

// Folders come before files, each group in the order the search returns them. Patterns filter
// files only, and hidden entries are left out. A failed search gives an empty list, just like an
// empty folder.
std::vector<Entry> List(const std::wstring& location, bool withFiles, const std::wstring& patterns) {
    std::vector<Entry> folders, files;
    if (location.empty()) {
        for (const std::wstring& root : DriveRoots()) folders.push_back(Entry{root, root, true, 0});
        return folders;
    }
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(Join(location, L"*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return folders;
    do {
        const std::wstring name = data.cFileName;
        if (name == L"." || name == L".." || (data.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN)) continue;
        Entry entry{name, Join(location, name), false, 0};
        DWORD attributes = data.dwFileAttributes;
        // Links are listed as themselves; the chooser shows what they lead to.
        if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) attributes = GetFileAttributesW(entry.path.c_str());
        // A link whose target cannot be queried is left out.
        if (attributes == INVALID_FILE_ATTRIBUTES) continue;
        entry.folder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        // Widened before the shift, since shifting a 32-bit value by 32 is undefined.
        entry.size = (static_cast<ULONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
        if (entry.folder)
            folders.push_back(std::move(entry));
        else if (withFiles && Matches(name, patterns))
            files.push_back(std::move(entry));
    } while (FindNextFileW(find, &data));
    FindClose(find);
    folders.insert(folders.end(), files.begin(), files.end());
    return folders;
}

std::wstring ParentOf(const std::wstring& location) {
    if (location.empty() || IsRoot(location)) return L"";
    const auto slash = location.find_last_of(L'\\');
    if (slash == std::wstring::npos) return L"";
    // Index 2 is the backslash of the drive root, which must stay: "C:\a" gives "C:\", not "C:",
    // while "C:\a\b" gives "C:\a".
    return slash == 2 ? location.substr(0, 3) : location.substr(0, slash);
}

std::wstring Join(const std::wstring& folder, const std::wstring& name) {
    if (folder.empty()) return name;
    return folder.back() == L'\\' ? folder + name : folder + L'\\' + name;
}

std::wstring NameOf(const std::wstring& path) {
    if (IsRoot(path)) return path;
    const auto slash = path.find_last_of(L'\\');
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

// Outermost first: "C:\a\b" gives "C:\", "C:\a", "C:\a\b". An empty location gives an empty chain.
std::vector<std::wstring> ChainOf(const std::wstring& location) {
    std::vector<std::wstring> chain;
    for (std::wstring at = location; !at.empty(); at = ParentOf(at)) chain.push_back(at);
    std::reverse(chain.begin(), chain.end());
    return chain;
}

// The filter alternates descriptions and patterns, each ended by a null, with one more null
// closing the list. Without that last null the loop would read past the buffer.
std::vector<std::pair<std::wstring, std::wstring>> ParseFilter(LPCWSTR filter) {
    std::vector<std::pair<std::wstring, std::wstring>> pairs;
    if (!filter) return pairs;
    for (const wchar_t* at = filter; *at;) {
        std::wstring description = at;
        at += description.size() + 1;
        if (!*at) break;  // a description without patterns ends the list
        std::wstring patterns = at;
        at += patterns.size() + 1;
        pairs.emplace_back(std::move(description), std::move(patterns));
    }
    return pairs;
}

// One fitting pattern of the semicolon-separated list is enough. An empty list accepts every name,
// but an empty piece between semicolons accepts none.
bool Matches(const std::wstring& name, const std::wstring& patterns) {
    if (patterns.empty()) return true;
    size_t start = 0;
    while (start <= patterns.size()) {
        // The last piece has no semicolon. Capping npos at the length ends the loop; otherwise end
        // + 1 would wrap to 0 and start over.
        const size_t end = std::min(patterns.find(L';', start), patterns.size());
        const std::wstring pattern = Trim(patterns.substr(start, end - start));
        // "*.*" means every file, also those without a dot.
        if (pattern == L"*.*" || (!pattern.empty() && MatchOne(name.c_str(), pattern.c_str()))) return true;
        start = end + 1;
    }
    return false;
}

// With the location "C:\a", typing "b" gives "C:\a\b", "\b" gives "C:\b" and "D:" gives "D:\".
// Text that fits none of the forms, such as one starting with two backslashes, leaves the path
// empty and counts as outside.
Resolved Resolve(const std::wstring& location, const std::wstring& typed) {
    Resolved result;
    std::wstring text = Trim(typed);
    if (text.size() >= 2 && text.front() == L'"' && text.back() == L'"')
        text = text.substr(1, text.size() - 2);
    std::string native;
    if (!text.empty() && text.front() == L'/') {
        native = px::ToUtf8(text);  // a native path, as the desktop hands them over
    } else {
        std::wstring full;
        if (IsDriveAbsolute(text))
            full = text;
        else if (text.size() == 2 && std::iswalpha(text[0]) && text[1] == L':')
            full = text + L'\\';
        else if (!text.empty() && (text.front() == L'\\' || text.front() == L'/') && text.size() > 1 &&
                 text[1] != text[0] && !location.empty())
            full = location.substr(0, 2) + text;  // the folder's drive
        else if (!text.empty() && !location.empty() && text.find(L':') == std::wstring::npos &&
                 text.rfind(L"\\\\", 0) != 0)
            full = Join(location, text);
        if (!full.empty()) native = px::NativePath(full);
    }
    // Native and Windows input both pass through the native form, so the result is always spelled
    // as WindowsPath spells it.
    if (!native.empty()) result.path = px::WindowsPath(native);
    if (result.path.empty()) {
        result.outside = true;
        // The caller gets the text back without its outer blanks and quotes, and the disk is not
        // asked.
        result.path = text;
        return result;
    }
    const DWORD attributes = GetFileAttributesW(result.path.c_str());
    result.exists = attributes != INVALID_FILE_ATTRIBUTES;
    // INVALID_FILE_ATTRIBUTES has every bit set, the directory bit too, so existence must be
    // tested first.
    result.folder = result.exists && (attributes & FILE_ATTRIBUTE_DIRECTORY);
    return result;
}

// Text that does not open with a quote is one name, inner blanks included. Otherwise each quoted
// part is a name and whatever stands between the quoted parts is dropped.
std::vector<std::wstring> SplitNames(const std::wstring& text) {
    const std::wstring trimmed = Trim(text);
    if (trimmed.empty() || trimmed.front() != L'"')
        return trimmed.empty() ? std::vector<std::wstring>{} : std::vector<std::wstring>{trimmed};
    std::vector<std::wstring> names;
    size_t at = 0;
    while ((at = trimmed.find(L'"', at)) != std::wstring::npos) {
        const size_t end = trimmed.find(L'"', at + 1);
        if (end == std::wstring::npos) {
            // A missing closing quote makes the rest of the text the last name.
            names.push_back(Trim(trimmed.substr(at + 1)));
            break;
        }
        if (end > at + 1) names.push_back(trimmed.substr(at + 1, end - at - 1));
        at = end + 1;
    }
    return names;
}

}  // namespace px::win::choosers
