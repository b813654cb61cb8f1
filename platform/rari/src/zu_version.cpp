/*
 * Packs a dotted version into one number, a byte per part with the first part highest, so that
 * plain comparison orders versions, and unpacks it again.
 */
#include "zu_version.h"

#include "codepage.h"
#include "cstring.h"
#include "fileapi.h"

LONG ZUVersion::GetFileVersion(LPCWSTR path) {
    if (path) {
        wchar_t self[MAX_PATH];
        // A path other than the running program's own gives 0.
        if (GetModuleFileNameW(0, self, MAX_PATH) == 0 || CString(self).CompareNoCase(path) != 0) return 0;
    }
    return ConverseVersion(px::FromUtf8(PX_SUITE_VERSION).c_str());
}

LONG ZUVersion::ConverseVersion(LPCWSTR text) {
    if (!text || !*text) return 0;
    uint32_t number = 0;
    int parts = 0;
    for (const wchar_t* p = text;;) {
        uint32_t part = 0;
        const wchar_t* start = p;
        while (*p >= L'0' && *p <= L'9' && part <= 255) part = part * 10 + static_cast<uint32_t>(*p++ - L'0');
        // The first part stops at 127 to keep the signed result from going negative.
        if (p == start || part > 255 || ++parts > 4 || (parts == 1 && part > 127)) return 0;
        number = number << 8 | part;
        if (*p == 0) break;
        if (*p++ != L'.') return 0;
    }
    return static_cast<LONG>(number << (8 * (4 - parts)));
}

std::wstring ZUVersion::ConverseVersion(LONG version) {
    const auto v = static_cast<uint32_t>(version);
    return std::to_wstring(v >> 24) + L"." + std::to_wstring((v >> 16) & 0xFF) + L"." +
           std::to_wstring((v >> 8) & 0xFF) + L"." + std::to_wstring(v & 0xFF);
}
