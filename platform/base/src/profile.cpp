/*
 * Reads and writes INI files behind the private-profile calls. Both readers go through LookUp and
 * Load, which keep parsed documents in a cache guarded by g_cacheMutex; a stat on each read
 * decides whether the cached copy still stands for the file. The writer goes round that cache: it
 * parses the current contents afresh, changes the document and replaces the file, so the next read
 * finds a different file and parses again.
 */
#include "profile.h"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cwctype>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "ini_document.h"
#include "native_file.h"
#include "volume_internal.h"
#include "volumes.h"

namespace {

// Parsed files, re-used while the file on disk is the same one (writers replace it, so a
// change shows as a new inode; an edit in place as a new size or time).
struct CachedFile {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    std::shared_ptr<const px::IniDocument> document;
};

std::mutex g_cacheMutex;
std::map<std::string, CachedFile> g_cache;
constexpr size_t kCacheLimit = 64;

bool SameFile(const CachedFile& cached, const struct stat& st) {
    return cached.device == st.st_dev && cached.inode == st.st_ino && cached.size == st.st_size &&
           cached.modified.tv_sec == st.st_mtim.tv_sec && cached.modified.tv_nsec == st.st_mtim.tv_nsec;
}

// Null when the file is missing or unreadable: it then reads as empty.
std::shared_ptr<const px::IniDocument> Load(LPCWSTR fileName) {
    const std::string path = px::NativePath(fileName);
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0) return nullptr;
    {
        // The lock covers the look-up but not the reading and parsing below, so a slow file holds
        // nobody up. Two threads may then parse the same file at once; the later document takes
        // the slot and the earlier one lives on through its shared_ptr.
        std::lock_guard lock(g_cacheMutex);
        const auto found = g_cache.find(path);
        if (found != g_cache.end() && SameFile(found->second, st)) return found->second.document;
    }
    const auto bytes = px::ReadFile(path, &st);
    if (!bytes) return nullptr;
    auto document = std::make_shared<const px::IniDocument>(px::IniDocument::Parse(*bytes));
    std::lock_guard lock(g_cacheMutex);
    // Makes room by dropping the entry whose path sorts first, not the oldest one.
    if (g_cache.size() >= kCacheLimit) g_cache.erase(g_cache.begin());
    g_cache[path] = CachedFile{st.st_dev, st.st_ino, st.st_size, st.st_mtim, document};
    return document;
}

std::optional<std::wstring> LookUp(LPCWSTR section, LPCWSTR key, LPCWSTR fileName) {
    if (!section || !key) return std::nullopt;
    const auto document = Load(fileName);
    return document ? document->Value(section, key) : std::nullopt;
}

}  // namespace

DWORD GetPrivateProfileStringW(LPCWSTR lpAppName, LPCWSTR lpKeyName, LPCWSTR lpDefault,
                               LPWSTR lpReturnedString, DWORD nSize, LPCWSTR lpFileName) {
    if (!lpReturnedString || nSize == 0) return 0;
    std::wstring text;
    if (const auto value = LookUp(lpAppName, lpKeyName, lpFileName)) {
        text = *value;
    } else {
        text = lpDefault ? lpDefault : L"";
        while (!text.empty() && (text.back() == L' ' || text.back() == L'\t')) text.pop_back();
        // Set even though the default is returned, so a caller can tell a missing entry from a
        // value that equals the default.
        SetLastError(ERROR_FILE_NOT_FOUND);
    }
    // One place is kept for the terminator: "abcdef" into a buffer of 4 gives "abc" and returns 3.
    const size_t count = std::min<size_t>(text.size(), nSize - 1);
    text.copy(lpReturnedString, count);
    lpReturnedString[count] = 0;
    return static_cast<DWORD>(count);
}

UINT GetPrivateProfileIntW(LPCWSTR lpAppName, LPCWSTR lpKeyName, INT nDefault, LPCWSTR lpFileName) {
    const auto value = LookUp(lpAppName, lpKeyName, lpFileName);
    // A key that is present but empty counts as missing; "abc" yields 0 and "12abc" yields 12.
    if (!value || value->empty()) return static_cast<UINT>(nDefault);
    size_t i = 0;
    const bool negative = (*value)[0] == L'-';
    if (negative || (*value)[0] == L'+') ++i;
    long long number = 0;
    // Capping at 2147483648 after each digit keeps the long long from overflowing however long the
    // text is. The cap is one above INT_MAX so that "-2147483648" still comes out exact.
    for (; i < value->size() && std::iswdigit((*value)[i]); ++i)
        number = std::min<long long>(number * 10 + ((*value)[i] - L'0'), static_cast<long long>(INT_MAX) + 1);
    if (negative) number = -number;
    number = std::max<long long>(std::min<long long>(number, INT_MAX), INT_MIN);
    return static_cast<UINT>(static_cast<INT>(number));
}

BOOL WritePrivateProfileStringW(LPCWSTR lpAppName, LPCWSTR lpKeyName, LPCWSTR lpString, LPCWSTR lpFileName) {
    if (!lpAppName || !lpFileName || !px::IniDocument::IsWritableSection(lpAppName) ||
        (lpKeyName && !px::IniDocument::IsWritableKey(lpKeyName)) ||
        (lpString && !px::IniDocument::IsWritableValue(lpString))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::string path = px::NativePath(lpFileName);
    if (path.empty()) return FALSE;
    // A null key erases the section, a null string erases the key. An edit that changes nothing
    // returns nullopt, so the file is left as it is.
    const int err = px::UpdateFileAtomically(
        path, [&](const std::optional<std::string>& current) -> std::optional<std::string> {
            px::IniDocument document = px::IniDocument::Parse(current.value_or(std::string()));
            bool changed;
            if (!lpKeyName)
                changed = document.EraseSection(lpAppName);
            else if (!lpString)
                changed = document.EraseKey(lpAppName, lpKeyName);
            else
                changed = document.Set(lpAppName, lpKeyName, lpString);
            if (!changed) return std::nullopt;
            return document.Serialize();
        });
    if (err) {
        SetLastError(err == ENOENT ? ERROR_PATH_NOT_FOUND : px::Win32Error(err, path));
        return FALSE;
    }
    return TRUE;
}
