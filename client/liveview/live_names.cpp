/*
 * Turns device names, times and ids into file paths and one playback argument, purely as text: no
 * folder is created and no disk is read. Both path makers work in the same order: the fixed tail
 * is built first, the sanitised name is cut to the bytes the tail leaves, and the finished path is
 * then measured. Limits count UTF-8 bytes, not characters. A path maker that gives up returns an
 * empty string, so its result has to be tested before a file is opened.
 */
#include "live_names.h"

#include <array>
#include <cwchar>

#include "codepage.h"
#include "log.h"

namespace liveview {

namespace {

size_t Utf8Bytes(std::wstring_view text) { return px::ToUtf8(text).size(); }

// The longest prefix of whole characters that fits in `bytes` UTF-8 bytes.
std::wstring_view FitBytes(std::wstring_view text, size_t bytes) {
    // Stops before the character that would pass the limit, so none is cut in half: with 5 bytes
    // and two three-byte characters, the second would bring the total to 6, and one is kept.
    size_t used = 0;
    size_t kept = 0;
    for (const wchar_t c : text) {
        const size_t width = c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
        if (used + width > bytes) break;
        used += width;
        ++kept;
    }
    return text.substr(0, kept);
}

// Callers append their own separator, so "D:\Shots\" and "D:\Shots" give the same path. A folder
// of nothing but backslashes becomes empty.
std::wstring WithoutTrailingBackslash(std::wstring_view folder) {
    while (!folder.empty() && folder.back() == L'\\') folder.remove_suffix(1);
    return std::wstring(folder);
}

// Formats with fewer than six conversions ignore the spare zeros. The buffer is ample for
// SYSTEMTIME fields: six values of at most five digits and five separators make 35 characters.
std::wstring Formatted(const wchar_t* format, int a, int b, int c, int d = 0, int e = 0, int f = 0) {
    std::array<wchar_t, 64> text{};
    std::swprintf(text.data(), text.size(), format, a, b, c, d, e, f);
    return text.data();
}

}  // namespace

std::wstring_view RecordTypeFolder(int typeCode) {
    switch (typeCode) {
        case 1: return L"Auto";
        case 2: return L"Motion";
        case 7: return L"Io";
        case 9: return L"Manual";
        case 10: return L"Normal";
        case 11: return L"Alarm";
        default: return {};
    }
}

std::wstring SanitisePathComponent(std::wstring_view text) {
    std::wstring safe(text);
    for (size_t i = 0; i < safe.size(); ++i) {
        wchar_t& c = safe[i];
        if (c == L'\\' || c == L'/' || c == L':' || c < 0x20 || c == 0x7F) c = L'_';
    }
    // A single dot is harmless and stays, while a run could name a parent folder: "a..b.c" becomes
    // "a__b.c".
    for (size_t i = 0; i < safe.size();) {
        if (safe[i] != L'.') {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < safe.size() && safe[end] == L'.') ++end;
        // The replacement is as long as the run, so `end` remains the right place to go on from.
        if (end - i >= 2) safe.replace(i, end - i, end - i, L'_');
        i = end;
    }
    return safe;
}

std::wstring DayFolderName(const SYSTEMTIME& time) {
    return Formatted(L"%d-%02d-%02d", time.wYear, time.wMonth, time.wDay);
}

std::wstring TimeStamp(const SYSTEMTIME& time) {
    return Formatted(L"%02d_%02d_%02d_%02d_%02d_%02d", time.wYear, time.wMonth, time.wDay, time.wHour,
                     time.wMinute, time.wSecond);
}

std::wstring MakeRecordPath(wchar_t drive, int typeCode, std::wstring_view name, std::wstring_view uid,
                            const SYSTEMTIME& time) {
    const std::wstring_view type = RecordTypeFolder(typeCode);
    if (type.empty()) {
        Log("Record type %d has no folder, nothing recorded", typeCode);
        return {};
    }
    const std::wstring safeUid = SanitisePathComponent(uid);
    const std::wstring tail = L"(" + safeUid + L")_" + TimeStamp(time) + L".h265";
    const size_t tailBytes = Utf8Bytes(tail);
    // Only the name may be shortened, never the UID or the time. Refusing a tail that fills the
    // limit also keeps the subtraction below from wrapping around. A 36-byte UID with a four-digit
    // year gives a 63-byte tail, leaving 192 bytes for the name.
    if (tailBytes >= kMaxFileNameBytes) {
        Log("Record file name of %s too long, nothing recorded", px::ToUtf8(uid).c_str());
        return {};
    }
    const std::wstring safeName = SanitisePathComponent(name);
    const std::wstring fileName = std::wstring(FitBytes(safeName, kMaxFileNameBytes - tailBytes)) + tail;
    std::wstring path = std::wstring(1, drive) + L":\\Record\\" + std::wstring(type) + L"\\" +
                        DayFolderName(time) + L"\\" + fileName;
    if (Utf8Bytes(path) > kMaxPathBytes) {
        Log("Record path of %s too long, nothing recorded", px::ToUtf8(name).c_str());
        return {};
    }
    return path;
}

std::wstring SnapshotDayFolder(std::wstring_view captureFolder, const SYSTEMTIME& time) {
    return WithoutTrailingBackslash(captureFolder) + L"\\" + DayFolderName(time) + L"\\";
}

std::wstring MakeSnapshotPath(std::wstring_view captureFolder, std::wstring_view name, const SYSTEMTIME& time,
                              unsigned tick) {
    // Without this check an empty folder would give a path starting with a backslash, at the root
    // of the current drive.
    if (WithoutTrailingBackslash(captureFolder).empty()) {
        Log("No capture folder, no snapshot of %s", px::ToUtf8(name).c_str());
        return {};
    }
    const std::wstring tail = L"_" + TimeStamp(time) + L"_" + std::to_wstring(tick) + L".jpg";
    const std::wstring safeName = SanitisePathComponent(name);
    // The tail holds only digits, underscores and the extension, far below the file-name limit, so
    // this subtraction needs no check of its own.
    const std::wstring path = SnapshotDayFolder(captureFolder, time) +
                              std::wstring(FitBytes(safeName, kMaxFileNameBytes - Utf8Bytes(tail))) + tail;
    if (Utf8Bytes(path) > kMaxPathBytes) {
        Log("Snapshot path of %s too long, no snapshot", px::ToUtf8(name).c_str());
        return {};
    }
    return path;
}

std::wstring PlaybackArgument(const CIDevice* device) {
    if (!device) return {};
    int id = 0;
    // A channel is addressed through its parent: parent id 12 and channel number 3 give
    // "-Soft-ID=12&CHANNEL=3".
    switch (device->GetType()) {
        case kDeviceChannel: id = device->GetParentID(); break;
        case kDeviceIpCamera: id = device->GetID(); break;
        default: return {};
    }
    return L"-Soft-ID=" + std::to_wstring(id) + L"&CHANNEL=" + std::to_wstring(device->GetChannelNum());
}

}  // namespace liveview
