/*
 * Converts text between wide characters and bytes, checks typed names, digits and IPv4 addresses,
 * reads file versions, cuts marked values out of text, and creates or deletes folder trees. The
 * functions share no state and report failure through their return value. Both byte-to-wide
 * conversions go through one decoder, which checks the bytes before it writes. Tree deletion opens
 * the top folder, empties it by recursion relative to open descriptors, and removes the folder
 * itself last, so its result tells whether the whole tree went.
 */
#include "common/helpers.h"

#include <dirent.h>
#include <fcntl.h>
#include <netdb.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <cwchar>
#include <string>
#include <string_view>
#include <vector>

#include "codepage.h"
#include "fileapi.h"
#include "resources.h"
#include "volumes.h"

namespace {

// Counted in wide characters, before the conversion to UTF-8.
constexpr size_t kMaxHostLength = 255;

// Well-formed UTF-8 as the Unicode standard defines it: no overlong forms, no surrogates,
// nothing above U+10FFFF, no truncated sequence.
bool IsWellFormedUtf8(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        size_t length = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (lead < 0x80) {
            ++i;
            continue;
        }
        // C0 and C1 are left out because as lead bytes they could only encode characters below
        // U+0080, which one byte already holds.
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            // The narrowed second byte shuts out overlong forms: E0 80 AF would otherwise decode
            // to U+002F.
            if (lead == 0xE0) low = 0xA0;
            // ED A0 80 would be U+D800, the first surrogate, so the second byte stops at 9F.
            if (lead == 0xED) high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0) low = 0x90;
            // F4 90 80 80 would be U+110000, one past the last code point.
            if (lead == 0xF4) high = 0x8F;
        } else {
            return false;
        }
        // Compared by subtraction, which cannot wrap because i is below the size here; it also
        // keeps the loop below inside the text.
        if (text.size() - i < length) return false;
        for (size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF)) return false;
        }
        i += length;
    }
    return true;
}

// Measures first, so a text that is malformed or too long leaves the destination untouched. `size`
// counts wide characters, and the terminator must fit as well because the source length is passed
// as -1.
BOOL DecodeInto(LPWSTR destination, UINT size, LPCSTR source) {
    if (!destination || !source || !IsWellFormedUtf8(source)) return FALSE;
    const int needed = MultiByteToWideChar(CP_ACP, 0, source, -1, nullptr, 0);
    if (needed <= 0 || static_cast<UINT>(needed) > size) return FALSE;
    return MultiByteToWideChar(CP_ACP, 0, source, -1, destination, static_cast<int>(size)) == needed;
}

// wcschr also finds the terminator of the set, so without the test for 0 a NUL would count as a
// member.
bool IsOneOf(wchar_t ch, const wchar_t* set) { return ch != 0 && std::wcschr(set, ch) != nullptr; }

bool IsAsciiDigit(wchar_t ch) { return ch >= L'0' && ch <= L'9'; }

// Removes everything inside the open folder `folder` that the guard lets go; entries are looked
// at without following links, and sub-folders are opened relative to their parent with
// O_NOFOLLOW, so a link put in place of a folder meanwhile is never entered.
void DeleteContents(int folder, const TreeDeleteGuard& guard) {
    // closedir closes the descriptor it was given, while the caller's `folder` is still needed for
    // openat and unlinkat and is closed by the caller. The listing therefore gets a duplicate.
    const int listing = ::dup(folder);
    if (listing < 0) return;
    DIR* dir = ::fdopendir(listing);
    if (!dir) {
        ::close(listing);
        return;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
        // Asked before each entry. After a stop the enclosing levels still try to remove their
        // sub-folder, which fails as long as something is left in it.
        if (guard.stopRequested && guard.stopRequested()) break;
        struct stat info {};
        // A link is described as itself, so it takes the branch for non-folders below and is
        // unlinked without its target being touched. An entry that cannot be examined stays.
        if (::fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISDIR(info.st_mode)) {
            const int child = ::openat(folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (child < 0) continue;
            // Empties the child before its removal. AT_REMOVEDIR refuses a folder that is not
            // empty, so one holding a kept file stays, and so do its parents.
            DeleteContents(child, guard);
            ::close(child);
            ::unlinkat(folder, name, AT_REMOVEDIR);
        } else if (!S_ISREG(info.st_mode) || !guard.keepFile || !guard.keepFile(folder, name, info)) {
            ::unlinkat(folder, name, 0);
        }
    }
    ::closedir(dir);
}

}  // namespace

// `size` is in bytes, terminator included. The measuring call also reports whether a character had
// to be replaced; such a text is refused rather than stored altered, with the destination
// unchanged.
BOOL WideToAnsi(LPSTR destination, int size, LPCWSTR source) {
    if (!destination || !source || size <= 0) return FALSE;
    BOOL replaced = FALSE;
    const int needed = WideCharToMultiByte(CP_ACP, 0, source, -1, nullptr, 0, nullptr, &replaced);
    if (needed <= 0 || replaced || needed > size) return FALSE;
    return WideCharToMultiByte(CP_ACP, 0, source, -1, destination, size, nullptr, nullptr) == needed;
}

BOOL AnsiToWide(LPWSTR destination, UINT size, LPCSTR source) {
    return DecodeInto(destination, size, source);
}

// No size is passed, so the destination must have room for kUtf8ToWideSize wide characters.
BOOL Utf8ToWide(LPWSTR destination, LPCSTR source) {
    return DecodeInto(destination, kUtf8ToWideSize, source);
}

// Blocks the calling thread until the resolver answers. Only IPv4 is asked for, so a name that has
// nothing but IPv6 addresses gives FALSE.
BOOL IsHostResolvable(LPCWSTR host) {
    if (!host || std::wcslen(host) > kMaxHostLength) return FALSE;
    const std::string name = px::ToUtf8(host);
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    if (::getaddrinfo(name.c_str(), nullptr, &hints, &found) != 0) return FALSE;
    ::freeaddrinfo(found);
    return TRUE;
}

// Returns the first offending character, for the caller to show; 0 means none was found, which
// also holds for a null or empty name.
wchar_t FindIllegalNameChar(LPCWSTR name) {
    for (const wchar_t* p = name; p && *p; ++p)
        if (IsOneOf(*p, L"/?:\\%#'*<>|\"")) return *p;
    return 0;
}

// Works from a list of what is allowed, the reverse of FindIllegalNameChar, so letters outside
// ASCII are reported too. Null and empty give 0.
wchar_t FindDisallowedAccountChar(LPCWSTR text) {
    for (const wchar_t* p = text; p && *p; ++p) {
        const wchar_t ch = *p;
        const bool allowed = (ch >= L'A' && ch <= L'Z') || (ch >= L'a' && ch <= L'z') || IsAsciiDigit(ch) ||
                             IsOneOf(ch, L"/+-_");
        if (!allowed) return ch;
    }
    return 0;
}

// Null and empty text pass, and the length is not limited, so a caller that needs a number must
// check both itself.
BOOL IsDigitString(LPCWSTR text) {
    for (const wchar_t* p = text; p && *p; ++p)
        if (!IsAsciiDigit(*p)) return FALSE;
    return TRUE;
}

BOOL IsValidIPv4(LPCWSTR text) {
    if (!text) return FALSE;
    int parts = 0;
    const wchar_t* p = text;
    while (true) {
        if (!IsAsciiDigit(*p)) return FALSE;
        int value = 0;
        for (; IsAsciiDigit(*p); ++p) {
            value = value * 10 + (*p - L'0');
            // Tested after every digit, so a long run of digits ends here before `value` can
            // overflow.
            if (value > 255) return FALSE;
        }
        ++parts;
        if (*p == 0) return parts == 4;
        // A dot after the fourth part fails here; a dot that ends the text earlier, as in
        // "1.2.3.", fails at the digit test of the next round.
        if (*p != L'.' || parts == 4) return FALSE;
        ++p;
    }
}

// Lenient counterpart of IsValidIPv4: missing parts stay 0, so "10.1" gives 0x0A010000, and null
// gives 0. It reports no error, so text that may be malformed has to be checked beforehand.
UINT IpStringToUInt(LPCWSTR text) {
    UINT address = 0;
    const wchar_t* p = text ? text : L"";
    for (int part = 0; part < 4; ++part) {
        const wchar_t* dot = part < 3 ? std::wcschr(p, L'.') : nullptr;
        // _wtoi of the part: leading blanks, a sign, then digits; anything else ends it.
        const std::wstring piece = dot ? std::wstring(p, dot) : std::wstring(p);
        const long value = std::wcstol(piece.c_str(), nullptr, 10);
        address |= (static_cast<UINT>(value) & 0xFF) << (24 - 8 * part);
        if (!dot) break;
        p = dot + 1;
    }
    return address;
}

CString IpToString(UINT address) {
    CString text;
    text.Format(L"%d.%d.%d.%d", static_cast<int>(address >> 24), static_cast<int>((address >> 16) & 0xFF),
                static_cast<int>((address >> 8) & 0xFF), static_cast<int>(address & 0xFF));
    return text;
}

CString GetModuleDir() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileName(0, path, MAX_PATH);
    CString folder(path);
    // The trailing backslash is kept, so callers append a relative path directly. If the path has
    // no backslash, ReverseFind gives -1 and the result is empty.
    return folder.Left(folder.ReverseFind(L'\\') + 1);
}

BOOL GetFileVersionNumbers(LPCWSTR path, DWORD& versionMS, DWORD& versionLS) {
    if (!path) return FALSE;
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(path, &handle);
    if (size == 0) return FALSE;
    std::vector<BYTE> block(size);
    if (!GetFileVersionInfoW(path, handle, size, block.data())) return FALSE;
    VS_FIXEDFILEINFO* info = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(block.data(), L"\\", reinterpret_cast<LPVOID*>(&info), &length) ||
        length != sizeof(VS_FIXEDFILEINFO))
        return FALSE;
    // `info` points into `block`, so the numbers are copied out before the block is freed. On the
    // failure paths above, both outputs keep their old values.
    versionMS = info->dwFileVersionMS;
    versionLS = info->dwFileVersionLS;
    return TRUE;
}

// Returns the position of the end marker, from which the next search can go on: "id=12;" with
// "id=" and ";" stores "12" and returns the pointer to ";". A null start marker means the value
// begins at `text`. On failure the destination is unchanged.
const char* ExtractBetween(const char* text, const char* startMarker, char* destination, size_t capacity,
                           const char* endMarker) {
    if (!text || !endMarker || !destination) return nullptr;
    const char* value = text;
    if (startMarker) {
        const char* start = std::strstr(text, startMarker);
        if (!start) return nullptr;
        value = start + std::strlen(startMarker);
    }
    const char* end = std::strstr(value, endMarker);
    if (!end) return nullptr;
    const auto length = static_cast<size_t>(end - value);
    // The terminator needs a place too: a value of 4 characters requires a capacity of 5.
    if (length >= capacity) return nullptr;
    std::memcpy(destination, value, length);
    destination[length] = 0;
    return end;
}

BOOL CreateDirectoryTree(LPCWSTR path) {
    if (!path) return FALSE;
    const std::wstring text(path);
    const wchar_t separator = text.find(L'/') != std::wstring::npos    ? L'/'
                              : text.find(L'\\') != std::wstring::npos ? L'\\'
                                                                       : 0;
    if (!separator) return FALSE;
    const std::wstring folder = text.substr(0, text.rfind(separator));
    const auto isDirectory = [](const std::wstring& name) {
        const DWORD attributes = GetFileAttributes(name.c_str());
        return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
    };
    if (isDirectory(folder)) return TRUE;
    // Growing prefixes, the drive skipped: D:\a\b gives D:\a, then D:\a\b.
    size_t next = folder.find(separator);
    while (next != std::wstring::npos) {
        next = folder.find(separator, next + 1);
        const std::wstring prefix = folder.substr(0, next);
        // The last round has `next` at npos, so the prefix is the whole folder. Folders made
        // before a failure are left in place.
        if (!isDirectory(prefix) && !CreateDirectory(prefix.c_str(), nullptr)) return FALSE;
    }
    return isDirectory(folder) ? TRUE : FALSE;
}

BOOL DeleteDirectoryTree(LPCWSTR path) { return DeleteDirectoryTree(path, TreeDeleteGuard{}); }

BOOL DeleteDirectoryTree(LPCWSTR path, const TreeDeleteGuard& guard) {
    if (!path || !*path) return FALSE;
    const std::string native = px::NativePath(path);
    if (native.empty()) return FALSE;
    // O_NOFOLLOW refuses a path that is itself a link, so the folder behind it is not emptied.
    const int folder = ::open(native.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0) return FALSE;
    DeleteContents(folder, guard);
    ::close(folder);
    // rmdir succeeds only on an empty folder, so a kept file, a stop request or a failed removal
    // gives FALSE although other entries may already be gone.
    return ::rmdir(native.c_str()) == 0 ? TRUE : FALSE;
}
